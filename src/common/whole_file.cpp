#include "common/whole_file.h"

#include <cerrno>
#include <cstdio>
#include <memory>

#include "common/failure.h"

namespace speedvane {

std::string read_whole_file(const std::filesystem::path& path, const std::string& display_name) {
    errno = 0;
    std::unique_ptr<std::FILE, int (*)(std::FILE*)> file(std::fopen(path.c_str(), "rb"),
                                                         &std::fclose);
    if (!file) {
        int error_number = errno;
        FailureKind kind =
            error_number == ENOENT ? FailureKind::FileNotFound : FailureKind::AccessDenied;
        throw Failure(kind, std::string(failure_kind_name(kind)) + ": cannot open '" +
                                display_name + "': " + system_error_text(error_number));
    }
    std::string text;
    char block[65536];
    for (;;) {
        std::size_t got = std::fread(block, 1, sizeof block, file.get());
        text.append(block, got);
        if (got < sizeof block) {
            break;
        }
    }
    if (std::ferror(file.get())) {
        int error_number = errno != 0 ? errno : EIO;
        throw Failure(FailureKind::ReadError, "Read error: cannot read '" + display_name +
                                                  "': " + system_error_text(error_number));
    }
    return text;
}

}  // namespace speedvane
