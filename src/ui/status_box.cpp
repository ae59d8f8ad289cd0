#include "ui/status_box.h"

#include <QTextCursor>

#include "ui/qt_text.h"

namespace speedvane::ui {

StatusBox::StatusBox(QWidget* parent) : QPlainTextEdit(parent) {
    setReadOnly(true);
    // Nothing in the log can be undone; an undo stack would only grow with it.
    setUndoRedoEnabled(false);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setLineWrapMode(QPlainTextEdit::WidgetWidth);
    QPalette colours = palette();
    colours.setColor(QPalette::Base, colours.color(QPalette::ToolTipBase));
    setPalette(colours);
}

void StatusBox::append_line(std::string_view txt) {
    QTextCursor end(document());
    end.movePosition(QTextCursor::End);
    end.insertText(with_qt_line_breaks(txt) + QLatin1Char('\n'));
    setTextCursor(end);
    ensureCursorVisible();
}

}  // namespace speedvane::ui
