// The window's parts on their own: the event pump's pace, the status box, the regional texts
// and the Qt file-open dialog.
#include <gtest/gtest.h>

#include <QApplication>
#include <QFileDialog>
#include <QLineEdit>
#include <QTemporaryDir>
#include <QTimeZone>
#include <QTimer>
#include <chrono>
#include <fstream>

#include "ui/event_pump.h"
#include "ui/qt_point_list_chooser.h"
#include "ui/regional_settings.h"
#include "ui/status_box.h"

namespace speedvane::testing {
namespace {

using namespace std::chrono_literals;
using ui::EventPump;

// Time the pump sees. It stands at namespace scope so that fake_now, a plain function without
// captures, can reach it. The value carries over from test to test, so each pump test sets it
// before building its pump.
EventPump::Clock::time_point fake_time;
// Total of fake_now calls across the tests, meaningful only after a test has reset it.
int clock_reads = 0;
EventPump::Clock::time_point fake_now() {
    ++clock_reads;
    return fake_time;
}
// Sets an absolute time, not a step forward: 10ms followed by 25ms leaves the clock at 25.
void set_fake_time(std::chrono::milliseconds since_start) {
    fake_time = EventPump::Clock::time_point(since_start);
}

// One call of after_line and the offer expected back. Rows depend on the ones before them, since
// the pump keeps its state from row to row.
struct PumpStep {
    int at_ms;
    const char* ftitle;        // the title text of the file being converted
    std::uint64_t line;        // the line of that file just read
    std::uint64_t bytes_read;  // in steps of 64 KiB, so that every step reads the clock
    std::uint64_t bytes_total;
    bool turn;
    int percent;  // -1: no progress to show
};

// Turns are due ten milliseconds after the last one: with a turn at 10, the row at 15 gets none
// and the row at 20 does. Progress needs a full second in the same file and a turn to go with it.
// File a starts at 1, so 1001 shows 500 / 1000 = 50 percent, while 1005 shows nothing because no
// turn is due. File b starts at 1012, so 2005 is 993 ms in and still silent, and 2015 shows 75.
TEST(EventPump, TurnsComeEveryTenMillisecondsAndProgressAfterASecondOfOneFile) {
    static const std::string file_a = "Fixed.csv";
    static const std::string file_b = "Mobile.csv";
    const char* a = file_a.c_str();
    const char* b = file_b.c_str();
    const std::vector<PumpStep> steps = {
        {1, a, 1, 10, 1000, false, -1},
        {9, a, 2, 20, 1000, false, -1},
        {10, a, 3, 30, 1000, true, -1},
        {15, a, 4, 40, 1000, false, -1},
        {20, a, 5, 50, 1000, true, -1},
        {1001, a, 50, 500, 1000, true, 50},  // a second after the file's first line
        {1005, a, 51, 510, 1000, false, -1},
        {1012, b, 1, 10, 2000, true, -1},  // the next file starts its own second
        {2005, b, 140, 1400, 2000, true, -1},
        {2015, b, 150, 1500, 2000, true, 75},
        {2030, b, 1, 5, 2000, true, -1},  // a file of the same name and size starts afresh
        {3030, b, 200, 2000, 2000, true, 100},
    };
    set_fake_time(0ms);
    EventPump pump(&fake_now);
    pump.begin_run();
    for (const PumpStep& step : steps) {
        set_fake_time(std::chrono::milliseconds(step.at_ms));
        // Scaling both byte counts by 64 KiB leaves the percentage as the table gives it.
        const EventPump::Offer offer =
            pump.after_line({std::string_view(step.ftitle), step.bytes_read * 65536,
                             step.bytes_total * 65536, step.line});
        EXPECT_EQ(offer.turn_due, step.turn) << "at " << step.at_ms << " ms";
        EXPECT_EQ(offer.percent, step.percent) << "at " << step.at_ms << " ms";
        // The clock has not moved since the offer, so the next interval starts at this row's own
        // time.
        if (offer.turn_due) {
            pump.turn_done();
        }
    }
}

// The turn offered at 10 ends at 25, so the next is due at 35. Counted from the offer instead, the
// line at 34 would already be 24 ms late and get a turn.
TEST(EventPump, IntervalCountsFromTheEndOfTheLastTurn) {
    const std::string title = "Fixed.csv";
    set_fake_time(0ms);
    EventPump pump(&fake_now);
    pump.begin_run();
    set_fake_time(10ms);
    constexpr std::uint64_t kLongLine = 20000;  // bytes; each long line reads the clock
    ASSERT_TRUE(pump.after_line({title, kLongLine, 10 * kLongLine, 1}).turn_due);
    set_fake_time(25ms);  // the window took 15 ms for its events
    pump.turn_done();
    set_fake_time(34ms);
    EXPECT_FALSE(pump.after_line({title, 2 * kLongLine, 10 * kLongLine, 2}).turn_due);
    set_fake_time(35ms);
    EXPECT_TRUE(pump.after_line({title, 3 * kLongLine, 10 * kLongLine, 3}).turn_due);
}

// The 24 short lines add up to only 960 bytes, so the line count alone causes the reads after the
// first.
TEST(EventPump, ShortLinesReadTheClockEveryEighthLineAndAtEveryNewFile) {
    const std::string first = "Fixed.csv";
    const std::string second = "Mobile.csv";
    set_fake_time(0ms);
    EventPump pump(&fake_now);
    pump.begin_run();
    // Reset after begin_run, so that a clock reading made while starting is not counted.
    clock_reads = 0;
    std::uint64_t bytes = 0;
    for (std::uint64_t line = 1; line <= 24; ++line) {
        bytes += 40;
        pump.after_line({first, bytes, 100000, line});
    }
    EXPECT_EQ(clock_reads, 3);  // lines 1, 9 and 17: the file's first, then every eighth
    pump.after_line({second, 40, 100000, 1});
    EXPECT_EQ(clock_reads, 4);
    pump.after_line({second, 40 + 16 * 1024, 100000, 2});  // one long line
    EXPECT_EQ(clock_reads, 5);
}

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

TEST(StatusBox, ALineCostsTheSameInALongLog) {
    ui::StatusBox box;
    box.resize(300, 180);
    const std::string line = "Converted 'Fixed Cameras Northern Region.csv' - 1234 Items";
    // Returns the time for appending count lines to the same box, so each call starts from the log
    // the earlier ones left.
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
    // 1000 + 15000 + 1000 lines, plus the empty block after the last line end.
    EXPECT_EQ(box.document()->blockCount(), 17001);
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
    // choose_point_lists returns only once the dialog is answered, so the answer is queued
    // beforehand and runs from the dialog's own event loop. Capturing by reference works because
    // this function is still waiting then.
    QTimer::singleShot(0, [&] {
        auto* dialog = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
        if (dialog == nullptr) {
            ADD_FAILURE() << "no file dialog open";
            return;
        }
        on_open(*dialog);
    });
    // Closes a dialog that nobody answered, so that a failed check ends the test after ten seconds
    // instead of hanging it. It captures nothing, since it can fire after this function has
    // returned.
    QTimer::singleShot(10000, [] {
        if (QWidget* modal = QApplication::activeModalWidget()) {
            modal->close();
        }
    });
    ui::QtPointListChooser chooser;
    return chooser.choose_point_lists(nullptr);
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

TEST(PointListDialog, CancelledDialogChoosesNothing) {
    const std::vector<ChosenFile> chosen = run_dialog([](QFileDialog& dialog) { dialog.reject(); });
    EXPECT_TRUE(chosen.empty());
}

}  // namespace
}  // namespace speedvane::testing
