#pragma once

#include <windows.h>

#include "common/user_dialogs.h"

namespace speedvane::win32 {

// The program's questions and messages as Windows message boxes, modal over the main window:
// Yes/No with the question icon and Yes as the default button; OK with the information or
// the critical-error icon.
class MessageBoxes : public UserDialogs {
  public:
    void set_owner(HWND owner) { m_owner = owner; }

    bool ask_yes_no(const std::string& question) override;
    void show_message(const std::string& text, const std::string& title, MessageIcon icon) override;

  private:
    HWND m_owner = nullptr;
};

}  // namespace speedvane::win32
