#pragma once

#include <deque>
#include <functional>
#include <string>
#include <vector>

#include "common/user_dialogs.h"
#include "ui/point_list_chooser.h"

namespace speedvane::testing {

// Answers the window's questions without showing a box, and records every box asked for.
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

    bool answer_yes = true;
    std::vector<std::string> questions;
    std::vector<Shown> messages;
    std::function<void()> on_message;
};

// The file-open dialog answered with a fixed list of files.
class FakeChooser : public ui::PointListChooser {
  public:
    std::vector<ChosenFile> choose_point_lists(QWidget*) override {
        ++shown;
        if (on_shown) {
            on_shown();
        }
        return chosen;
    }

    std::vector<ChosenFile> chosen;
    int shown = 0;
    std::function<void()> on_shown;
};

}  // namespace speedvane::testing
