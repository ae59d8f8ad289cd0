#include "win32/message_boxes.h"

#include "common/program_identity.h"
#include "win32/command_ids.h"
#include "win32/wide_text.h"

namespace speedvane::win32 {

namespace {

struct Choice {
    std::wstring question;
    std::vector<std::wstring> choices;
    std::optional<std::size_t> taken;
};

INT_PTR CALLBACK choice_procedure(HWND dialog, UINT message, WPARAM wparam, LPARAM lparam) {
    auto* choice = reinterpret_cast<Choice*>(GetWindowLongPtrW(dialog, DWLP_USER));
    switch (message) {
        case WM_INITDIALOG: {
            choice = reinterpret_cast<Choice*>(lparam);
            SetWindowLongPtrW(dialog, DWLP_USER, lparam);
            SetDlgItemTextW(dialog, IDC_CHOICE_QUESTION, choice->question.c_str());
            const HWND list = GetDlgItem(dialog, IDC_CHOICES);
            for (const std::wstring& item : choice->choices) {
                SendMessageW(list, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(item.c_str()));
            }
            SendMessageW(list, LB_SETCURSEL, 0, 0);
            SetFocus(list);
            return FALSE;
        }
        case WM_COMMAND: {
            const int id = LOWORD(wparam);
            const bool double_click = id == IDC_CHOICES && HIWORD(wparam) == LBN_DBLCLK;
            if (id == IDOK || double_click) {
                const LRESULT selected =
                    SendDlgItemMessageW(dialog, IDC_CHOICES, LB_GETCURSEL, 0, 0);
                if (selected != LB_ERR) {
                    choice->taken = static_cast<std::size_t>(selected);
                }
                EndDialog(dialog, IDOK);
                return TRUE;
            }
            if (id == IDCANCEL) {
                EndDialog(dialog, IDCANCEL);
                return TRUE;
            }
            return FALSE;
        }
        default:
            return FALSE;
    }
}

}  // namespace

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

std::optional<std::size_t> MessageBoxes::choose_one(const std::string& question,
                                                    const std::vector<std::string>& choices) {
    if (choices.empty()) {
        return std::nullopt;
    }
    Choice choice{with_crlf_line_ends(to_wide(question)), {}, std::nullopt};
    for (const std::string& item : choices) {
        choice.choices.push_back(to_wide(item));
    }
    DialogBoxParamW(GetModuleHandleW(nullptr), MAKEINTRESOURCEW(IDD_CHOOSE_ONE), m_owner,
                    &choice_procedure, reinterpret_cast<LPARAM>(&choice));
    return choice.taken;
}

}  // namespace speedvane::win32
