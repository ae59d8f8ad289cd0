#pragma once

#include <filesystem>
#include <string>
#include <string_view>

namespace speedvane {

// The program keeps names of files as UTF-8 text (what the window shows, what messages say);
// the system names them by std::filesystem::path. On POSIX systems both are the same bytes,
// whatever they are; on Windows a path is UTF-16, and a narrow string would be read in the C
// library's 8-bit code page, so the text is converted as UTF-8 both ways: every name a user
// can type works.
#if defined(_WIN32)
inline std::filesystem::path path_from_utf8(std::string_view text) {
    return std::filesystem::path(std::u8string(text.begin(), text.end()));
}
inline std::string utf8_from_path(const std::filesystem::path& path) {
    const std::u8string text = path.u8string();
    return std::string(text.begin(), text.end());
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
