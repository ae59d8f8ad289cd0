#include "ui/qt_user_dialogs.h"

#include <QEvent>
#include <QInputDialog>
#include <QMessageBox>
#include <QScreen>
#include <QStringList>
#include <algorithm>

#include "common/program_identity.h"
#include "ui/qt_text.h"

namespace speedvane::ui {

namespace {

// Centres a box over its window as it is shown. Qt places a dialog before a message box has
// worked out its size (it does so in its show event, and resizes itself), so a box would stand
// off to one side; it is placed again at each resize, which a message box only makes when its
// text changes. The box stays within the screen the window is on.
class CentreOverParent : public QObject {
  public:
    bool eventFilter(QObject* watched, QEvent* event) override {
        auto* box = qobject_cast<QWidget*>(watched);
        if (box != nullptr && (event->type() == QEvent::Show || event->type() == QEvent::Resize)) {
            centre(*box);
        }
        return QObject::eventFilter(watched, event);
    }

  private:
    static void centre(QWidget& box) {
        const QWidget* parent = box.parentWidget();
        if (parent == nullptr || !parent->isVisible()) {
            return;
        }
        QRect placed(QPoint(), box.size());
        placed.moveCenter(parent->window()->geometry().center());
        if (const QScreen* screen = parent->screen()) {
            const QRect room = screen->availableGeometry();
            placed.moveLeft(std::clamp(placed.left(), room.left(),
                                       std::max(room.left(), room.right() - placed.width())));
            placed.moveTop(std::clamp(placed.top(), room.top(),
                                      std::max(room.top(), room.bottom() - placed.height())));
        }
        box.move(placed.topLeft());
    }
};

// Texts are shown as they are: a file name with "<" in it must not turn into markup.
int run_box(QMessageBox::Icon icon, const std::string& title, const std::string& text,
            QMessageBox::StandardButtons buttons, QMessageBox::StandardButton default_button,
            QWidget* parent) {
    QMessageBox box(icon, to_qstring(title), with_qt_line_breaks(text), buttons, parent);
    box.setTextFormat(Qt::PlainText);
    box.setDefaultButton(default_button);
    CentreOverParent centring;
    box.installEventFilter(&centring);
    return box.exec();
}

}  // namespace

bool QtUserDialogs::ask_yes_no(const std::string& question) {
    // Enter answers Yes, the default button. Escape and the close box count as No, the only button
    // with a rejecting role, and so give false.
    return run_box(QMessageBox::Question, kProgramTitle, question,
                   QMessageBox::Yes | QMessageBox::No, QMessageBox::Yes,
                   m_parent) == QMessageBox::Yes;
}

void QtUserDialogs::show_message(const std::string& text, const std::string& title,
                                 MessageIcon icon) {
    const QMessageBox::Icon box_icon =
        icon == MessageIcon::Critical ? QMessageBox::Critical : QMessageBox::Information;
    // The result is dropped, since OK is the only button.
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
