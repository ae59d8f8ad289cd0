/*
 * Opens files for reading and reads small ones whole; a file that cannot be opened, cannot be read
 * or is too large ends in a thrown Failure naming display_name, and the FileHandle closes the
 * stream on return and on throw alike.
 */
#include "common/whole_file.h"

#include <cerrno>

#include "common/failure.h"
#include "platform/native_file.h"

namespace speedvane {

FileHandle open_for_reading(const std::filesystem::path& path, const std::string& display_name) {
    int error_number = 0;
    FileHandle file(platform::open_stdio_for_reading(path, error_number), &std::fclose);
    if (!file) {
        FailureKind kind =
            error_number == ENOENT ? FailureKind::FileNotFound : FailureKind::AccessDenied;
        throw Failure::because(
            kind, "cannot open '" + display_name + "': " + system_error_text(error_number));
    }
    return file;
}

std::string read_whole_file(const std::filesystem::path& path, const std::string& display_name,
                            std::uint64_t max_bytes) {
    FileHandle file = open_for_reading(path, display_name);
    std::string text;
    char block[65536];
    for (;;) {
        std::size_t got = std::fread(block, 1, sizeof block, file.get());
        // Tested before the append, so text never exceeds max_bytes and the subtraction cannot
        // wrap. With a limit of 100000, 34464 bytes may follow a first full block; 34465 throw.
        if (got > max_bytes - text.size()) {
            throw Failure::because(
                FailureKind::ReadError,
                "'" + display_name + "' is larger than " + std::to_string(max_bytes) + " bytes");
        }
        text.append(block, got);
        // A short count means end of file or an error; ferror tells them apart after the loop.
        if (got < sizeof block) {
            break;
        }
    }
    if (std::ferror(file.get())) {
        int error_number = errno != 0 ? errno : EIO;
        throw Failure::because(FailureKind::ReadError, "cannot read '" + display_name +
                                                           "': " + system_error_text(error_number));
    }
    return text;
}

}  // namespace speedvane
