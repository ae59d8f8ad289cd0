#pragma once

#include <string>

namespace speedvane {

enum class MessageIcon { Information, Critical };

// The questions and message boxes of the program. The window implements it with real boxes;
// tests answer with a fake. The core never shows anything itself.
class UserDialogs {
  public:
    virtual ~UserDialogs() = default;

    // A Yes/No box with the question icon, Yes as the default button and the caption
    // "Speedvane". True when the user answered Yes.
    virtual bool ask_yes_no(const std::string& question) = 0;

    // A box with one OK button; returns when the user has closed it.
    virtual void show_message(const std::string& text, const std::string& title,
                              MessageIcon icon) = 0;
};

}  // namespace speedvane
