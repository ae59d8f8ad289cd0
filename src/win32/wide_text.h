#pragma once

#include <string>
#include <string_view>

namespace speedvane::win32 {

// Windows' own calls take UTF-16; the core's texts and paths are UTF-8. A name's WTF-8 (a
// lone surrogate, common/wtf8.h) shows as the name it is. Bytes that are neither (a Western
// code page text of a point list) show as the Windows-1252 characters they are, as the Qt
// window shows them.
std::wstring to_wide(std::string_view utf8);
std::string to_utf8(std::wstring_view wide);

// A name as the core carries it (common/path_text.h): UTF-8, and WTF-8 for a lone surrogate,
// where to_utf8 would put U+FFFD, the name of another file, in its place.
std::string name_to_utf8(std::wstring_view name);

// Whether wide is UTF-16 as Unicode has it: every surrogate in a pair. Windows' names may hold
// lone surrogates, which to_utf8 turns into U+FFFD, the name of another file.
bool is_valid_utf16(std::wstring_view wide);

// The text with every line end that is not CR LF (a lone LF or CR) made one: an edit control
// breaks lines at CR LF only.
std::wstring with_crlf_line_ends(std::wstring_view text);

}  // namespace speedvane::win32
