// The console host on its own: status lines to one stream, message boxes to the other, the
// failures counted, and the progress line only where there is a terminal to draw it on.
#include <gtest/gtest.h>

#include <algorithm>
#include <regex>
#include <sstream>
#include <vector>

#include "cli/console_host.h"
#include "conversion/batch_run.h"
#include "support/temp_folder.h"

namespace speedvane::cli {
namespace {

using namespace std::chrono_literals;

// A clock the test moves by hand.
Console::Clock::time_point g_now{};
Console::Clock::time_point test_now() {
    return g_now;
}

class ConsoleHostTest : public ::testing::Test {
  protected:
    ConsoleHostTest() {
        g_now = {};
        table.set_titles(alert_table_titles("mph"));
        console.local_date_time_text = [] { return std::string("21/12/2026 08:00:00"); };
        console.now = &test_now;
    }
    ConsoleHost make_host(bool terminal) {
        console.err_is_terminal = terminal;
        return ConsoleHost(WindowSettings{}, table, console);
    }
    // Lines of a 1000-byte file, one every 10 ms.
    static void feed_lines(ConsoleHost& host, std::uint64_t lines) {
        for (std::uint64_t line = 1; line <= lines; ++line) {
            host.process_events({"Fixed.csv", line * 10, 1000 * 10, line});
            g_now += 10ms;
        }
    }

    std::ostringstream out;
    std::ostringstream err;
    AlertTable table;
    Console console{out, err};
};

TEST_F(ConsoleHostTest, StatusLinesGoToStandardOutputWithTheTerminalsLineEnds) {
    ConsoleHost host = make_host(false);
    // The text's own CR LF becomes a bare LF and the host adds one more, which leaves a blank line
    // after the start line.
    host.status("Started converting at 21/12/2026 08:00:00...\r\n");
    host.status("Converted 'Fixed.csv' - 4 Items");
    EXPECT_EQ(out.str(),
              "Started converting at 21/12/2026 08:00:00...\n\nConverted 'Fixed.csv' - 4 Items\n");
    EXPECT_EQ(err.str(), "");
    EXPECT_EQ(host.failures(), 0);
}

TEST_F(ConsoleHostTest, EachCriticalBoxIsAFailureOnStandardError) {
    ConsoleHost host = make_host(false);
    UserDialogs& dialogs = host.dialogs();
    dialogs.show_message("Error : Subscript out of range in line 2 of 'B.csv'",
                         "An error has occured", MessageIcon::Critical);
    // An information box goes to the same stream but is not counted, so failures() stays at 1. The
    // box titles are not printed.
    dialogs.show_message("Two\r\nlines", "About", MessageIcon::Information);
    EXPECT_EQ(err.str(), "Error : Subscript out of range in line 2 of 'B.csv'\nTwo\nlines\n");
    EXPECT_EQ(host.failures(), 1);
    EXPECT_FALSE(dialogs.ask_yes_no("Replace?")) << "nobody to ask: the safe answer";
    EXPECT_EQ(out.str(), "");
}

// The percentages of the progress lines drawn, in their order; each starts with the
// terminal's return to the line's start and its erasure.
std::vector<int> drawn_percentages(const std::string& err) {
    std::vector<int> drawn;
    const std::regex drawing("\r\x1b\\[KFixed\\.csv ([0-9]+)%");
    for (auto it = std::sregex_iterator(err.begin(), err.end(), drawing);
         it != std::sregex_iterator(); ++it) {
        drawn.push_back(std::stoi((*it)[1].str()));
    }
    return drawn;
}

TEST_F(ConsoleHostTest, ProgressLineOnATerminalAfterASecondIsRedrawnInPlaceAndWipedBeforeText) {
    ConsoleHost host = make_host(true);
    feed_lines(host, 99);  // up to 0.98 s: too soon
    EXPECT_EQ(err.str(), "");
    // Lines 100 to 300 take 2 s: the line is redrawn at most every 100 ms (the clock is read
    // every 8 lines, 80 ms here), each time further.
    for (std::uint64_t line = 100; line <= 300; ++line) {
        host.process_events({"Fixed.csv", line * 10, 1000 * 10, line});
        g_now += 10ms;
    }
    const std::vector<int> drawn = drawn_percentages(err.str());
    ASSERT_GE(drawn.size(), 10u) << err.str();
    EXPECT_LE(drawn.size(), 21u) << err.str();
    EXPECT_LE(drawn.front(), 11);
    EXPECT_GE(drawn.back(), 27);
    EXPECT_TRUE(std::is_sorted(drawn.begin(), drawn.end()));
    EXPECT_EQ(std::adjacent_find(drawn.begin(), drawn.end()), drawn.end())
        << "no redraw of one figure";

    const std::string before = err.str();
    host.status("Converted 'Fixed.csv' - 300 Items");
    EXPECT_EQ(err.str(), before + "\r\x1b[K");
    EXPECT_EQ(out.str(), "Converted 'Fixed.csv' - 300 Items\n");
}

TEST_F(ConsoleHostTest, NoProgressLineWhenStandardErrorIsNoTerminal) {
    ConsoleHost host = make_host(false);
    // The clock runs to 50 seconds here, far beyond the delay after which a terminal would have
    // got its progress line.
    feed_lines(host, 5000);
    host.status("Converted 'Fixed.csv' - 5000 Items");
    EXPECT_EQ(err.str(), "");
}

TEST_F(ConsoleHostTest, ALongListInABatchShowsItsProgressThenItsLines) {
    testing::TempFolder folder;
    std::string list;
    for (int i = 0; i < 3000; ++i) {
        list += "-1.5,51.5\r\n";
    }
    folder.write("Long.csv", list);
    // Every clock reading is 50 ms later than the last.
    console.now = [] { return g_now += 50ms; };
    ConsoleHost host = make_host(true);

    start(host, {{(folder / "Long.csv").string(), "Long.csv"}});

    EXPECT_EQ(host.failures(), 0);
    const std::string shown = err.str();
    EXPECT_NE(shown.find("\r\x1b[KLong.csv "), std::string::npos) << shown;
    EXPECT_NE(shown.find('%'), std::string::npos);
    EXPECT_EQ(shown.substr(shown.size() - 4), "\r\x1b[K") << "wiped before the last line";
    EXPECT_EQ(out.str(),
              "Started converting at 21/12/2026 08:00:00...\n\n"
              "Converted 'Long.csv' - 3000 Items\n\n"
              "Finished converting at 21/12/2026 08:00:00.\n");
}

}  // namespace
}  // namespace speedvane::cli
