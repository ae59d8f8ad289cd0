#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <vector>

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

    // A box with the question, a list of choices (the first one selected), OK and Cancel,
    // captioned "Speedvane". The index of the choice taken, or none when cancelled. Dialogs
    // that cannot ask (a start-up box's stand-in) cancel.
    virtual std::optional<std::size_t> choose_one(const std::string& /*question*/,
                                                  const std::vector<std::string>& /*choices*/) {
        return std::nullopt;
    }
};

}  // namespace speedvane
