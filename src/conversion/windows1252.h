#pragma once

#include <string>
#include <string_view>

namespace speedvane {

// Appends the Windows-1252 text as UTF-8. The five bytes that code page leaves undefined
// (0x81, 0x8D, 0x8F, 0x90, 0x9D) map to the C1 control of the same number, as Windows does.
void append_windows1252_as_utf8(std::string& out, std::string_view text);

}  // namespace speedvane
