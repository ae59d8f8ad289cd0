#include "ui/qt_user_dialogs.h"

#include <QInputDialog>
#include <QMessageBox>
#include <QStringList>

#include "common/program_identity.h"
#include "ui/qt_text.h"

namespace speedvane::ui {

namespace {

// Texts are shown as they are: a file name with "<" in it must not turn into markup.
int run_box(QMessageBox::Icon icon, const std::string& title, const std::string& text,
            QMessageBox::StandardButtons buttons, QMessageBox::StandardButton default_button,
            QWidget* parent) {
    QMessageBox box(icon, to_qstring(title), with_qt_line_breaks(text), buttons, parent);
    box.setTextFormat(Qt::PlainText);
    box.setDefaultButton(default_button);
    return box.exec();
}

}  // namespace

bool QtUserDialogs::ask_yes_no(const std::string& question) {
    return run_box(QMessageBox::Question, kProgramTitle, question,
                   QMessageBox::Yes | QMessageBox::No, QMessageBox::Yes,
                   m_parent) == QMessageBox::Yes;
}

void QtUserDialogs::show_message(const std::string& text, const std::string& title,
                                 MessageIcon icon) {
    const QMessageBox::Icon box_icon =
        icon == MessageIcon::Critical ? QMessageBox::Critical : QMessageBox::Information;
    run_box(box_icon, title.empty() ? std::string(kProgramTitle) : title, text, QMessageBox::Ok,
            QMessageBox::Ok, m_parent);
}

std::optional<std::size_t> QtUserDialogs::choose_one(const std::string& question,
                                                     const std::vector<std::string>& choices) {
    QStringList items;
    for (const std::string& choice : choices) {
        items << to_qstring(choice);
    }
    bool chosen = false;
    const QString item =
        QInputDialog::getItem(m_parent, QString::fromLatin1(kProgramTitle), to_qstring(question),
                              items, 0, /*editable=*/false, &chosen);
    if (!chosen) {
        return std::nullopt;
    }
    const qsizetype index = items.indexOf(item);
    return index < 0 ? std::nullopt : std::optional<std::size_t>(static_cast<std::size_t>(index));
}

}  // namespace speedvane::ui
