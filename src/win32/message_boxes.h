#pragma once

#include <windows.h>

#include "common/user_dialogs.h"

namespace speedvane::win32 {

// The program's questions and messages as Windows message boxes, modal over the main window:
// Yes/No with the question icon and Yes as the default button; OK with the information or
// the critical-error icon; and a choice among several (a GPS unit) in a small dialog with a
// list, OK and Cancel.
class MessageBoxes : public UserDialogs {
  public:
    void set_owner(HWND owner) { m_owner = owner; }

    bool ask_yes_no(const std::string& question) override;
    void show_message(const std::string& text, const std::string& title, MessageIcon icon) override;
    std::optional<std::size_t> choose_one(const std::string& question,
                                          const std::vector<std::string>& choices) override;

  private:
    HWND m_owner = nullptr;
};

}  // namespace speedvane::win32
