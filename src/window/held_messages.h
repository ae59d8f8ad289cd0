#pragma once

#include <string>
#include <vector>

#include "common/user_dialogs.h"

namespace speedvane {

// Message boxes kept back until they can be shown where they belong: while the window is not
// yet on the screen, a box would open on its own, away from it. Questions cannot wait and go
// straight to the real dialogs.
class HeldMessages : public UserDialogs {
  public:
    explicit HeldMessages(UserDialogs& shown) : m_shown(shown) {}

    bool ask_yes_no(const std::string& question) override { return m_shown.ask_yes_no(question); }
    void show_message(const std::string& text, const std::string& title,
                      MessageIcon icon) override {
        m_held.push_back({text, title, icon});
    }

    bool empty() const { return m_held.empty(); }

    // Shows the held boxes in their order, each after the last was closed, and forgets them.
    void show_all() {
        const std::vector<Held> held = std::move(m_held);
        m_held.clear();
        for (const Held& message : held) {
            m_shown.show_message(message.text, message.title, message.icon);
        }
    }

  private:
    struct Held {
        std::string text;
        std::string title;
        MessageIcon icon;
    };

    UserDialogs& m_shown;
    std::vector<Held> m_held;
};

}  // namespace speedvane
