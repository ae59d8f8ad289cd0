#pragma once

// Helpers for the tests of hostile input and failing file systems: every byte value, a full
// disk, UTF-8 and xmllint's verdict on a written file.

#include <sys/resource.h>

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>

namespace speedvane::testing {

inline constexpr std::size_t kMegabyte = 1 << 20;

// The 256 byte values in order.
inline std::string all_bytes() {
    std::string bytes;
    for (int b = 0; b < 256; ++b) {
        bytes.push_back(static_cast<char>(b));
    }
    return bytes;
}

inline bool is_valid_utf8(const std::string& text) {
    std::size_t i = 0;
    while (i < text.size()) {
        auto b = static_cast<unsigned char>(text[i]);
        std::size_t length = b < 0x80           ? 1
                             : (b >> 5) == 0x6  ? 2
                             : (b >> 4) == 0xE  ? 3
                             : (b >> 3) == 0x1E ? 4
                                                : 0;
        if (length == 0 || i + length > text.size()) {
            return false;
        }
        for (std::size_t k = 1; k < length; ++k) {
            if ((static_cast<unsigned char>(text[i + k]) & 0xC0u) != 0x80u) {
                return false;
            }
        }
        i += length;
    }
    return true;
}

// xmllint's verdict on a GPX file: against the schemas when their folder is known, else
// well-formedness. Empty when it accepts the file (or is not installed: the README's test
// command installs it, and the reader tests report its absence).
inline std::string xmllint_problem(const std::filesystem::path& gpx) {
    namespace fs = std::filesystem;
    if (std::system("command -v xmllint >/dev/null 2>&1") != 0) {
        return {};
    }
    std::string command = "xmllint --noout --nonet ";
    const char* schema_dir = std::getenv("SPEEDVANE_SCHEMA_DIR");
    if (schema_dir != nullptr && fs::exists(fs::path(schema_dir) / "gpx-with-garmin-v2.xsd")) {
        command += "--schema '" + (fs::path(schema_dir) / "gpx-with-garmin-v2.xsd").string() + "' ";
    }
    command += "'" + gpx.string() + "' 2>&1";
    std::unique_ptr<FILE, int (*)(FILE*)> pipe(popen(command.c_str(), "r"), &pclose);
    std::string output;
    char block[4096];
    std::size_t got;
    while (pipe && (got = std::fread(block, 1, sizeof block, pipe.get())) > 0) {
        output.append(block, got);
    }
    const int status = pclose(pipe.release());
    return status == 0 ? std::string() : "xmllint: " + output;
}

// A full disk for the duration of a scope: files of this process cannot grow beyond the
// limit, and the write that would fails with EFBIG instead of raising SIGXFSZ. Works as root.
class FileSizeLimit {
  public:
    explicit FileSizeLimit(rlim_t bytes) {
        getrlimit(RLIMIT_FSIZE, &m_saved);
        m_saved_handler = std::signal(SIGXFSZ, SIG_IGN);
        rlimit limit = m_saved;
        limit.rlim_cur = bytes;
        setrlimit(RLIMIT_FSIZE, &limit);
    }
    ~FileSizeLimit() {
        setrlimit(RLIMIT_FSIZE, &m_saved);
        std::signal(SIGXFSZ, m_saved_handler);
    }
    FileSizeLimit(const FileSizeLimit&) = delete;
    FileSizeLimit& operator=(const FileSizeLimit&) = delete;

  private:
    rlimit m_saved{};
    void (*m_saved_handler)(int) = SIG_DFL;
};

}  // namespace speedvane::testing
