#include "win32/message_boxes.h"

#include "common/program_identity.h"
#include "win32/wide_text.h"

namespace speedvane::win32 {

bool MessageBoxes::ask_yes_no(const std::string& question) {
    return MessageBoxW(m_owner, with_crlf_line_ends(to_wide(question)).c_str(),
                       to_wide(kProgramTitle).c_str(),
                       MB_YESNO | MB_ICONQUESTION | MB_DEFBUTTON1) == IDYES;
}

void MessageBoxes::show_message(const std::string& text, const std::string& title,
                                MessageIcon icon) {
    const UINT icon_flag = icon == MessageIcon::Critical ? MB_ICONERROR : MB_ICONINFORMATION;
    MessageBoxW(m_owner, with_crlf_line_ends(to_wide(text)).c_str(),
                to_wide(title.empty() ? std::string(kProgramTitle) : title).c_str(),
                MB_OK | icon_flag);
}

}  // namespace speedvane::win32
