// The window's parts on their own: the status box, the regional texts and the Qt file-open
// dialog.
#include <gtest/gtest.h>

#include <QApplication>
#include <QFileDialog>
#include <QLineEdit>
#include <QTemporaryDir>
#include <QTimeZone>
#include <QTimer>
#include <chrono>
#include <fstream>

#include "ui/qt_point_list_chooser.h"
#include "ui/regional_settings.h"
#include "ui/status_box.h"

namespace speedvane::testing {
namespace {

using namespace std::chrono_literals;

TEST(StatusBox, AppendsEachTextWithALineEndAndKeepsTheCaretAtTheEnd) {
    ui::StatusBox box;
    box.append_line("Started converting at 21/12/2026 08:00:00...\r\n");
    box.append_line("Converting 2 files ...");
    box.append_line("");
    box.append_line("two\r\nlines");
    EXPECT_EQ(box.toPlainText().toStdString(),
              "Started converting at 21/12/2026 08:00:00...\n\nConverting 2 files ...\n\n"
              "two\nlines\n");
    EXPECT_TRUE(box.textCursor().atEnd());
    EXPECT_FALSE(box.textCursor().hasSelection());
}

TEST(StatusBox, ALineCostsTheSameInALongLog) {
    ui::StatusBox box;
    box.resize(300, 180);
    const std::string line = "Converted 'Fixed Cameras Northern Region.csv' - 1234 Items";
    auto time_lines = [&](int count) {
        const auto started = std::chrono::steady_clock::now();
        for (int i = 0; i < count; ++i) {
            box.append_line(line);
        }
        return std::chrono::steady_clock::now() - started;
    };
    const auto first = time_lines(1000);
    time_lines(15000);
    const auto later = time_lines(1000);
    // Rewriting the whole text per line would make the later lines some fifteen times dearer.
    EXPECT_LT(later, first * 3 + 20ms)
        << "first " << std::chrono::duration<double, std::milli>(first).count() << " ms, later "
        << std::chrono::duration<double, std::milli>(later).count() << " ms";
    EXPECT_EQ(box.document()->blockCount(), 17001);
}

struct LocaleCase {
    const char* locale;
    char decimal_separator;
    const char* date_time;  // 21 December 2026 08:00:05 UTC; nullptr: not compared
    friend void PrintTo(const LocaleCase& c, std::ostream* os) { *os << c.locale; }
};

class RegionalTexts : public ::testing::TestWithParam<LocaleCase> {};

TEST_P(RegionalTexts, FollowTheLocale) {
    const LocaleCase& c = GetParam();
    const QLocale locale(QString::fromLatin1(c.locale));
    EXPECT_EQ(ui::number_notation_of(locale).decimal_separator, c.decimal_separator);
    const QDateTime moment(QDate(2026, 12, 21), QTime(8, 0, 5), QTimeZone::utc());
    if (c.date_time) {
        EXPECT_EQ(ui::date_time_text(moment, locale), c.date_time);
    }
}

INSTANTIATE_TEST_SUITE_P(Locales, RegionalTexts,
                         ::testing::Values(LocaleCase{"en_GB", '.', "21/12/2026 08:00:05 UTC"},
                                           LocaleCase{"de_DE", ',', "21.12.26 08:00:05 UTC"},
                                           LocaleCase{"en_US", '.', "12/21/26 8:00:05 AM UTC"},
                                           // A separator outside ASCII: the period.
                                           LocaleCase{"ar_EG", '.', nullptr}),
                         [](const auto& info) { return std::string(info.param.locale); });

// Runs the real dialog; on_open sees it open and answers it.
std::vector<ChosenFile> run_dialog(const std::function<void(QFileDialog&)>& on_open) {
    QTimer::singleShot(0, [&] {
        auto* dialog = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
        if (dialog == nullptr) {
            ADD_FAILURE() << "no file dialog open";
            return;
        }
        on_open(*dialog);
    });
    QTimer::singleShot(10000, [] {
        if (QWidget* modal = QApplication::activeModalWidget()) {
            modal->close();
        }
    });
    ui::QtPointListChooser chooser;
    return chooser.choose_point_lists();
}

TEST(PointListDialog, OffersSeveralCsvFilesFromTheRootAndReturnsThemInTheDialogsOrder) {
    QTemporaryDir lists;
    for (const char* name : {"a.csv", "b.csv"}) {
        std::ofstream(lists.filePath(QString::fromLatin1(name)).toStdString()) << "1,2\r\n";
    }
    const std::vector<ChosenFile> chosen = run_dialog([&](QFileDialog& dialog) {
        EXPECT_EQ(dialog.objectName(), "CommonDialog1");
        EXPECT_EQ(dialog.fileMode(), QFileDialog::ExistingFiles);
        EXPECT_EQ(dialog.acceptMode(), QFileDialog::AcceptOpen);
        EXPECT_EQ(dialog.nameFilters(), QStringList{"*.csv"});
        EXPECT_EQ(dialog.directory().absolutePath(), "/");
        EXPECT_FALSE(dialog.testOption(QFileDialog::ReadOnly));
        dialog.setDirectory(lists.path());
        auto* name_edit = dialog.findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
        ASSERT_NE(name_edit, nullptr);
        name_edit->setText(QStringLiteral("\"b.csv\" \"a.csv\""));
        QMetaObject::invokeMethod(&dialog, "accept");
    });
    ASSERT_EQ(chosen.size(), 2u);
    EXPECT_EQ(chosen[0].path, lists.filePath("b.csv").toStdString());
    EXPECT_EQ(chosen[0].title, "b.csv");
    EXPECT_EQ(chosen[1].path, lists.filePath("a.csv").toStdString());
    EXPECT_EQ(chosen[1].title, "a.csv");
}

TEST(PointListDialog, CancelledDialogChoosesNothing) {
    const std::vector<ChosenFile> chosen = run_dialog([](QFileDialog& dialog) { dialog.reject(); });
    EXPECT_TRUE(chosen.empty());
}

}  // namespace
}  // namespace speedvane::testing
