#include "ui/status_box.h"

#include <QTextCursor>

#include "ui/focus_frame.h"
#include "ui/info_colours.h"
#include "ui/qt_text.h"

namespace speedvane::ui {

StatusBox::StatusBox(QWidget* parent) : QPlainTextEdit(parent) {
    setReadOnly(true);
    // Read-only, yet reachable with Tab and selectable with the keyboard, so that a line of
    // the log can be copied without a mouse.
    setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
    setFocusPolicy(Qt::StrongFocus);
    // Nothing in the log can be undone; an undo stack would only grow with it.
    setUndoRedoEnabled(false);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setLineWrapMode(QPlainTextEdit::WidgetWidth);
    setPalette(with_info_colours(palette(), true));
    // Files dropped here go to the window, which converts them; the log takes no text.
    setAcceptDrops(false);
    viewport()->setAcceptDrops(false);
}

void StatusBox::append_line(std::string_view txt) {
    QTextCursor end(document());
    end.movePosition(QTextCursor::End);
    end.insertText(with_qt_line_breaks(txt) + QLatin1Char('\n'));
    setTextCursor(end);
    ensureCursorVisible();
}

void StatusBox::paintEvent(QPaintEvent* event) {
    QPlainTextEdit::paintEvent(event);
    paint_focus_frame(*this);
}

void StatusBox::focusInEvent(QFocusEvent* event) {
    QPlainTextEdit::focusInEvent(event);
    viewport()->update();
}

void StatusBox::focusOutEvent(QFocusEvent* event) {
    QPlainTextEdit::focusOutEvent(event);
    viewport()->update();
}

}  // namespace speedvane::ui
