#pragma once

#include <cstddef>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "common/user_dialogs.h"

namespace speedvane::testing {

// Answers questions as told, without showing a box, and records every box asked for.
// on_message runs inside show_message, at the moment a real box would be open.
class FakeDialogs : public UserDialogs {
  public:
    struct Shown {
        std::string text;
        std::string title;
        MessageIcon icon;
    };

    bool ask_yes_no(const std::string& question) override {
        questions.push_back(question);
        return answer_yes;
    }
    void show_message(const std::string& text, const std::string& title,
                      MessageIcon icon) override {
        messages.push_back({text, title, icon});
        if (on_message) {
            on_message();
        }
    }

    std::optional<std::size_t> choose_one(const std::string& question,
                                          const std::vector<std::string>& offered) override {
        questions.push_back(question);
        choices.push_back(offered);
        return choice;
    }

    bool answer_yes = true;
    std::optional<std::size_t> choice;  // the answer of choose_one; none: cancelled
    std::vector<std::vector<std::string>> choices;
    std::vector<std::string> questions;
    std::vector<Shown> messages;
    std::function<void()> on_message;
};

}  // namespace speedvane::testing
