// The window's parts on their own: the status box, the regional texts and the Qt file-open
// dialog.
#include <gtest/gtest.h>

#include <QApplication>
#include <QFileDialog>
#include <QLineEdit>
#include <QMessageBox>
#include <QTemporaryDir>
#include <QTimeZone>
#include <QTimer>
#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "support/temp_folder.h"
#include "support/thread_cpu_clock.h"
#include "ui/qt_point_list_chooser.h"
#include "ui/regional_settings.h"
#include "ui/status_box.h"

namespace speedvane::testing {
namespace {

// A text that brings its own line end gets a second one, which leaves a blank line after it. The
// empty text adds a blank line too, and a CR LF inside a text becomes a single break.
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

// A line appended to a log of 16,000 lines costs what one appended to a short log does;
// rewriting the whole text per line would make it some fifteen times dearer. The two logs
// take a hundred lines in turn, each turn timed on the thread's processor time, and each log
// is judged by its best turn: a busy machine makes a turn slower now and then, never faster.
TEST(StatusBox, ALineCostsTheSameInALongLog) {
    ui::StatusBox short_log;
    ui::StatusBox long_log;
    short_log.resize(300, 180);
    long_log.resize(300, 180);
    const std::string line = "Converted 'Fixed Cameras Northern Region.csv' - 1234 Items";
    auto time_lines = [&](ui::StatusBox& box, int count) {
        const auto started = ThreadCpuClock::now();
        for (int i = 0; i < count; ++i) {
            box.append_line(line);
        }
        return ThreadCpuClock::now() - started;
    };
    time_lines(long_log, 16000);
    auto best_short = ThreadCpuClock::duration::max();
    auto best_long = ThreadCpuClock::duration::max();
    for (int turn = 0; turn < 10; ++turn) {
        best_short = std::min(best_short, time_lines(short_log, 100));
        best_long = std::min(best_long, time_lines(long_log, 100));
    }
    EXPECT_LT(best_long, best_short * 3)
        << "best hundred lines: short log "
        << std::chrono::duration<double, std::milli>(best_short).count() << " ms, long log "
        << std::chrono::duration<double, std::milli>(best_long).count() << " ms";
    EXPECT_EQ(short_log.document()->blockCount(), 1001);
    EXPECT_EQ(long_log.document()->blockCount(), 17001);
}

struct LocaleCase {
    const char* locale;
    char decimal_separator;
    const char* date_time;  // 21 December 2026 08:00:05 UTC; nullptr: not compared
    friend void PrintTo(const LocaleCase& c, std::ostream* os) { *os << c.locale; }
};

// Takes its locale from the parameter, so the result does not hang on the machine's regional
// settings.
class RegionalTexts : public ::testing::TestWithParam<LocaleCase> {};

TEST_P(RegionalTexts, FollowTheLocale) {
    const LocaleCase& c = GetParam();
    const QLocale locale(QString::fromLatin1(c.locale));
    EXPECT_EQ(ui::number_notation_of(locale).decimal_separator, c.decimal_separator);
    // A fixed UTC moment keeps the hour and the zone name the same wherever the test runs.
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

// The names are typed as b, then a, so a result sorted by name would fail.
TEST(PointListDialog, OffersSeveralCsvFilesFromTheRootAndReturnsThemInTheDialogsOrder) {
    QTemporaryDir lists;
    for (const char* name : {"a.csv", "b.csv"}) {
        // The files have to exist, because the ExistingFiles mode does not accept names it cannot
        // find.
        std::ofstream(lists.filePath(QString::fromLatin1(name)).toStdString()) << "1,2\r\n";
    }
    const std::vector<ChosenFile> chosen = run_dialog([&](QFileDialog& dialog) {
        EXPECT_EQ(dialog.objectName(), "CommonDialog1");
        EXPECT_EQ(dialog.fileMode(), QFileDialog::ExistingFiles);
        EXPECT_EQ(dialog.acceptMode(), QFileDialog::AcceptOpen);
        EXPECT_EQ(dialog.nameFilters(), QStringList{"*.csv"});
        // Checked before setDirectory below moves the dialog away from its starting folder.
        EXPECT_EQ(dialog.directory().absolutePath(), "/");
        EXPECT_FALSE(dialog.testOption(QFileDialog::ReadOnly));
        dialog.setDirectory(lists.path());
        auto* name_edit = dialog.findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
        // Leaves only this lambda; the dialog then stays open until the ten-second timer closes
        // it.
        ASSERT_NE(name_edit, nullptr);
        name_edit->setText(QStringLiteral("\"b.csv\" \"a.csv\""));
        // accept is protected in QFileDialog, so it is called by name through the meta-object.
        QMetaObject::invokeMethod(&dialog, "accept");
    });
    ASSERT_EQ(chosen.size(), 2u);
    EXPECT_EQ(chosen[0].path, lists.filePath("b.csv").toStdString());
    EXPECT_EQ(chosen[0].title, "b.csv");
    EXPECT_EQ(chosen[1].path, lists.filePath("a.csv").toStdString());
    EXPECT_EQ(chosen[1].title, "a.csv");
}

// Qt shows each byte of a name that is not UTF-8 as U+FFFD, and a dialog hands back the name as
// shown. The name as shown (typed, as a click in a desktop's dialog would give it) reaches the
// file it stands for: the file of that very name when there is one; when several files that
// are not UTF-8 look the same, neither is converted and a box says why.
struct ShownNameCase {
    const char* name;
    std::vector<std::string> files;  // in the folder the dialog shows
    const char* typed;               // UTF-8
    std::string chosen;              // the file's path in the folder; empty: nothing chosen
    std::string warning;             // the box's text after the folder's path; empty: no box
};

void PrintTo(const ShownNameCase& c, std::ostream* out) {
    *out << c.name;
}

class ShownNameTest : public ::testing::TestWithParam<ShownNameCase> {};

TEST_P(ShownNameTest, ReachesTheFileItStandsForOrNone) {
    const ShownNameCase& c = GetParam();
    const TempFolder lists;
    for (const std::string& file : c.files) {
        std::filesystem::create_directories((lists / file).parent_path());
        std::ofstream(lists / file) << "1,2\r\n";
    }
    std::string warning;
    QTimer box_watch;
    QObject::connect(&box_watch, &QTimer::timeout, [&] {
        if (auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget())) {
            warning = box->text().toStdString();
            box->accept();
        }
    });
    box_watch.start(20);
    const std::vector<ChosenFile> chosen = run_dialog([&](QFileDialog& dialog) {
        dialog.setDirectory(QString::fromStdString(lists.path().string()));
        auto* name_edit = dialog.findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
        ASSERT_NE(name_edit, nullptr);
        name_edit->setText(QString::fromUtf8(c.typed));
        QMetaObject::invokeMethod(&dialog, "accept");
    });
    if (c.chosen.empty()) {
        EXPECT_TRUE(chosen.empty());
    } else {
        ASSERT_EQ(chosen.size(), 1u);
        EXPECT_EQ(chosen[0].path, (lists / c.chosen).string());
        EXPECT_EQ(chosen[0].title, (lists / c.chosen).filename().string());
    }
    if (c.warning.empty()) {
        EXPECT_EQ(warning, "");
    } else {
        std::string expected = c.warning;
        for (std::size_t at = 0; (at = expected.find("<folder>", at)) != std::string::npos;) {
            expected.replace(at, 8, lists.path().string());
        }
        EXPECT_EQ(warning, expected);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Names, ShownNameTest,
    ::testing::Values(
        ShownNameCase{"NotUtf8", {"caf\xe9.csv"}, "caf\xef\xbf\xbd.csv", "caf\xe9.csv", ""},
        ShownNameCase{"WrittenWithTheReplacementCharacter",
                      {"caf\xef\xbf\xbd.csv"},
                      "caf\xef\xbf\xbd.csv",
                      "caf\xef\xbf\xbd.csv",
                      ""},
        ShownNameCase{
            "FolderNotUtf8", {"d\xe9/Fixed.csv"}, "d\xef\xbf\xbd/Fixed.csv", "d\xe9/Fixed.csv", ""},
        ShownNameCase{"BesideOneWrittenWithTheReplacementCharacter",
                      {"caf\xe9.csv", "caf\xef\xbf\xbd.csv"},
                      "caf\xef\xbf\xbd.csv",
                      "caf\xef\xbf\xbd.csv",
                      ""},
        ShownNameCase{"TwoThatLookTheSame",
                      {"caf\xe9.csv", "caf\xe8.csv"},
                      "caf\xef\xbf\xbd.csv",
                      "",
                      "Not converted: these files look the same in the file-open dialog, which "
                      "cannot tell them apart:\n'<folder>/caf\\350.csv'\n"
                      "'<folder>/caf\\351.csv'\n"
                      "Drop the one you mean on the window, or rename it."}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(PointListDialog, CancelledDialogChoosesNothing) {
    const std::vector<ChosenFile> chosen = run_dialog([](QFileDialog& dialog) { dialog.reject(); });
    EXPECT_TRUE(chosen.empty());
}

}  // namespace
}  // namespace speedvane::testing
