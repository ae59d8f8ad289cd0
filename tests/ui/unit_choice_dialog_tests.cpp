// The dialog that picks one of several GPS units: Qt's item dialog with the program's caption,
// the question, every unit in its order, and the index of the one taken (none when cancelled).
#include <gtest/gtest.h>

#include <QApplication>
#include <QInputDialog>
#include <QTimer>
#include <functional>

#include "ui/qt_user_dialogs.h"

namespace speedvane::testing {
namespace {

const std::vector<std::string> kUnits = {"nüvi 2597 (Garmin/POI) at /media/anna/NUVI",
                                         "Drive 61 (POI/Custom) at /media/anna/DRIVE"};

// Answers the dialog once it is open, and records what it showed.
struct Answer {
    std::function<void(QInputDialog&)> act;
    QString title;
    QString label;
    QStringList items;
    QString selected_at_first;
};

std::optional<std::size_t> ask(Answer& answer) {
    QTimer answering;
    answering.setInterval(10);
    QObject::connect(&answering, &QTimer::timeout, [&] {
        if (auto* dialog = qobject_cast<QInputDialog*>(QApplication::activeModalWidget())) {
            answering.stop();
            answer.title = dialog->windowTitle();
            answer.label = dialog->labelText();
            answer.items = dialog->comboBoxItems();
            answer.selected_at_first = dialog->textValue();
            answer.act(*dialog);
        }
    });
    answering.start();
    ui::QtUserDialogs dialogs;
    return dialogs.choose_one("2 GPS units are connected. Send the GPI files of these lists to:",
                              kUnits);
}

TEST(UnitChoiceDialog, OffersEveryUnitAndGivesTheOneTaken) {
    Answer answer;
    answer.act = [](QInputDialog& dialog) {
        dialog.setTextValue(dialog.comboBoxItems().at(1));
        dialog.accept();
    };
    EXPECT_EQ(ask(answer), std::optional<std::size_t>(1));
    EXPECT_EQ(answer.title, QStringLiteral("Speedvane"));
    EXPECT_EQ(answer.label,
              QStringLiteral("2 GPS units are connected. Send the GPI files of these lists to:"));
    EXPECT_EQ(answer.items, (QStringList{QString::fromUtf8(kUnits[0].c_str()),
                                         QString::fromUtf8(kUnits[1].c_str())}));
    EXPECT_EQ(answer.selected_at_first, QString::fromUtf8(kUnits[0].c_str()));
}

TEST(UnitChoiceDialog, CancelledChoosesNone) {
    Answer answer;
    answer.act = [](QInputDialog& dialog) { dialog.reject(); };
    EXPECT_EQ(ask(answer), std::nullopt);
    EXPECT_EQ(answer.items.size(), 2);
}

}  // namespace
}  // namespace speedvane::testing
