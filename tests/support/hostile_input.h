#pragma once

// Helpers for the tests of hostile input and failing file systems: every byte value, a full
// disk, UTF-8 and xmllint's verdict on a written file.

#if !defined(_WIN32)
#include <sys/resource.h>
#endif

#include <csignal>
#include <filesystem>
#include <string>

#include "support/shell_command.h"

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

// xmllint's verdict on a GPX file against the GPX and GpxExtensions v2 schemas: empty when it
// accepts the file, otherwise what it said (or that it is not installed).
inline std::string xmllint_problem(const std::filesystem::path& gpx) {
    if (!have_tool("xmllint")) {
        return "xmllint is not installed (tools/install-dependencies.sh installs it)";
    }
    const CommandResult result = run_command("xmllint --noout --nonet --schema " +
                                             shell_quoted(gpx_schema()) + " " + shell_quoted(gpx));
    return result.exit_code == 0 ? std::string() : "xmllint: " + result.output;
}

#if !defined(_WIN32)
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
#endif  // Windows has no file size limit: its full-disk cases run in the Linux build

}  // namespace speedvane::testing
