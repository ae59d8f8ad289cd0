#pragma once

#include <string>
#include <string_view>

namespace speedvane::win32 {

// The command line after the program's name, as Windows' own split (CommandLineToArgvW) reads
// the name: from an opening double quote to the next one, or else up to the first blank or
// tab. The arguments stay exactly as typed, blanks and quotes included, so that whatever
// splits them later (the program's CommandLineToArgvW) reads the arguments the user typed:
// passing the text through is what keeps them, where re-quoting split words could not keep
// every rule of every reader.
std::wstring_view arguments_after_program_name(std::wstring_view command_line);

// The command line that starts `program` with the arguments of `command_line`: the program's
// path in double quotes (a Windows path never holds one) and the arguments as they stand.
std::wstring command_line_for(std::wstring_view program, std::wstring_view command_line);

}  // namespace speedvane::win32
