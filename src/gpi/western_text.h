#pragma once

#include <cstddef>
#include <optional>
#include <string_view>

namespace speedvane::gpi {

// Texts in Windows-1252 (Western), the code page GPSBabel writes GPI files in by default and
// the one older units are known to read. A text goes into it only when every character has a
// byte there; the five bytes the code page leaves undefined stand for the code points of the
// same number, as the point-list reader decodes them.

// The length of the UTF-8 text in Windows-1252 (one byte a character), or none when a
// character has no byte there or the text is not valid UTF-8.
std::optional<std::size_t> windows1252_length(std::string_view utf8);

// Writes the text, which windows1252_length accepted, as Windows-1252 from out on; returns
// the end of what was written.
char* write_windows1252(std::string_view utf8, char* out);

}  // namespace speedvane::gpi
