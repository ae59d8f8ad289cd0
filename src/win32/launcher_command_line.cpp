/*
 * Swaps the program name at the head of a command line for another path, by cutting the old name
 * off and putting the quoted path before what remains.
 */
#include "win32/launcher_command_line.h"

namespace speedvane::win32 {

std::wstring_view arguments_after_program_name(std::wstring_view command_line) {
    std::size_t end = 0;
    if (!command_line.empty() && command_line.front() == L'"') {
        // No escapes in the program's name: it ends at the next quote, or with the line.
        const std::size_t closing = command_line.find(L'"', 1);
        end = closing == std::wstring_view::npos ? command_line.size() : closing + 1;
    } else {
        end = command_line.find_first_of(L" \t");
        if (end == std::wstring_view::npos) {
            end = command_line.size();
        }
    }
    // The separator stays in the result, a view into the caller's text: `speedvane a.csv` gives
    // end 9 and ` a.csv`, so command_line_for adds no blank.
    return command_line.substr(end);
}

std::wstring command_line_for(std::wstring_view program, std::wstring_view command_line) {
    std::wstring line;
    line.reserve(program.size() + command_line.size() + 2);
    line += L'"';
    line += program;
    line += L'"';
    line += arguments_after_program_name(command_line);
    return line;
}

}  // namespace speedvane::win32
