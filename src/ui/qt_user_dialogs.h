#pragma once

#include <QPointer>
#include <QWidget>

#include "common/user_dialogs.h"

namespace speedvane::ui {

// The program's questions and message boxes as Qt message boxes, modal over the main window.
class QtUserDialogs : public UserDialogs {
  public:
    // The window the boxes belong to; until it is set they have no parent.
    void set_parent(QWidget* parent) { m_parent = parent; }

    bool ask_yes_no(const std::string& question) override;
    void show_message(const std::string& text, const std::string& title, MessageIcon icon) override;
    std::optional<std::size_t> choose_one(const std::string& question,
                                          const std::vector<std::string>& choices) override;

  private:
    QPointer<QWidget> m_parent;
};

}  // namespace speedvane::ui
