#pragma once

#include <QPlainTextEdit>
#include <string_view>

namespace speedvane::ui {

// The status box Text1: the program's only log. Read-only for the user (text can be selected
// and copied), a vertical scroll bar, the tooltip colours; it is never cleared. While it has
// the keyboard focus a highlight band runs along its inside.
class StatusBox : public QPlainTextEdit {
  public:
    explicit StatusBox(QWidget* parent = nullptr);

    // Appends txt and a line end and puts the caret after the last character, so the newest
    // line is in view. CR LF inside txt are line breaks. The new text is inserted at the end of
    // the document, so a line costs the same however long the log has grown.
    void append_line(std::string_view txt);

  protected:
    void paintEvent(QPaintEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;
};

}  // namespace speedvane::ui
