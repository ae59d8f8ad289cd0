#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

#include "common/wtf8.h"

namespace speedvane {

// The program keeps names of files as UTF-8 text (what the window shows, what messages say);
// the system names them by std::filesystem::path. On POSIX systems both are the same bytes,
// whatever they are; on Windows a path is UTF-16, and a narrow string would be read in the C
// library's 8-bit code page, so the text is converted as UTF-8 both ways: every name a user
// can type works. A Windows name may hold a lone surrogate, which NTFS allows and UTF-8 has no
// form for: its text is WTF-8 (common/wtf8.h), which names that very file again, where U+FFFD
// in its place would name another file or none. Messages show such a name readably
// (readable_file_name), as they show a POSIX name that is not UTF-8.
#if defined(_WIN32)
inline std::filesystem::path path_from_utf8(std::string_view text) {
    if (const std::optional<std::u16string> units = utf16_from_wtf8(text)) {
        return std::filesystem::path(std::wstring(units->begin(), units->end()));
    }
    // No WTF-8 either: the library's conversion refuses it (a filesystem_error), as it
    // always did.
    return std::filesystem::path(std::u8string(text.begin(), text.end()));
}
inline std::string utf8_from_path(const std::filesystem::path& path) {
    const std::wstring& native = path.native();
    return wtf8_from_utf16(std::u16string(native.begin(), native.end()));
}
// Where a file's name begins in a path: after the last separator, either slash.
inline constexpr std::string_view kPathSeparators = "/\\";
#else
inline std::filesystem::path path_from_utf8(std::string_view text) {
    return std::filesystem::path(std::string(text));
}
inline std::string utf8_from_path(const std::filesystem::path& path) {
    return path.native();
}
inline constexpr std::string_view kPathSeparators = "/";
#endif

// The file's name (the last part of the path) as UTF-8 text.
inline std::string file_name_in(const std::filesystem::path& path) {
    return utf8_from_path(path.filename());
}

}  // namespace speedvane
