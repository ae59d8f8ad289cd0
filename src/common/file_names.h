#pragma once

#include <string>
#include <string_view>

namespace speedvane {

// A file name as messages and the terminal show it. A name is a string of bytes, not always
// UTF-8, and it may hold control characters that a terminal would act on (ESC starts an
// escape sequence): printable UTF-8 stays as it is; a control character (C0, DEL, C1), a byte
// that is no part of a UTF-8 character and the backslash are written as "ls -b" writes them:
// "\n", "\t", ... where C has a name for them, else "\" and three octal digits ("caf\351.csv"
// for Latin-1 "café.csv", "\033" for ESC), and "\\".
std::string readable_file_name(std::string_view name);

}  // namespace speedvane
