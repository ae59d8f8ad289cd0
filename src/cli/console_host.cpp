/*
 * Turns the callbacks of a batch run into text on the console's two streams and counts the
 * failures for the exit status. Both streams may end on the same terminal, so the functions that
 * write a message call clear_progress first. The progress line is overwritten in place, and two
 * members remember whether one is showing and which percentage was drawn last.
 */
#include "cli/console_host.h"

#include <ostream>

#include "gps_unit/unit_copy.h"

namespace speedvane::cli {

namespace {

// Carriage return, then the terminal's erase-to-end-of-line sequence (ECMA-48 EL).
constexpr const char* kRestartLine = "\r\x1b[K";

}  // namespace

// A lone CR also becomes a line end and a lone LF stays: "a\r\nb\rc" gives "a\nb\nc".
std::string with_console_line_ends(const std::string& text) {
    std::string lines;
    lines.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '\r') {
            lines.push_back('\n');
            if (i + 1 < text.size() && text[i + 1] == '\n') {
                ++i;
            }
        } else {
            lines.push_back(text[i]);
        }
    }
    return lines;
}

// The table and the console are held by reference and must outlive the host, whose destructor may
// still write to err.
ConsoleHost::ConsoleHost(WindowSettings settings, const AlertTable& table, Console& console,
                         std::filesystem::path delivered_gpi_icon)
    : m_settings(std::move(settings)),
      m_table(table),
      m_console(console),
      m_delivered_gpi_icon(std::move(delivered_gpi_icon)),
      m_pump(console.now, EventPump::kConsolePace) {}

ConsoleHost::~ConsoleHost() {
    clear_progress();
}

void ConsoleHost::status(const std::string& txt) {
    clear_progress();
    // Flushed line by line: a script that reads both streams sees them in the order written.
    m_console.out << with_console_line_ends(txt) << '\n' << std::flush;
}

void ConsoleHost::gpi_file_written(const std::string& gpi_path) {
    if (!m_unit) {
        return;
    }
    const gps_unit::SendOutcome outcome =
        gps_unit::send_to_unit(*m_unit, gpi_path, *m_console.volume_calls);
    if (outcome.sent) {
        status(outcome.status_line);
    } else {
        // Shown as Critical, so show_message counts it as a failure.
        show_message("Error : " + outcome.status_line, "", MessageIcon::Critical);
    }
}

std::string ConsoleHost::local_date_time_text() {
    // Calling an empty std::function would throw, so a console without one gives an empty text.
    return m_console.local_date_time_text ? m_console.local_date_time_text() : std::string();
}

bool ConsoleHost::ask_yes_no(const std::string&) {
    return false;
}

// Does not raise m_failures: convert_from_console takes the exit status from the signal instead.
void ConsoleHost::run_stopped(const std::string& text) {
    clear_progress();
    m_console.err << "Error : " << text << '\n' << std::flush;
}

void ConsoleHost::show_message(const std::string& text, const std::string&, MessageIcon icon) {
    clear_progress();
    m_console.err << with_console_line_ends(text) << '\n' << std::flush;
    if (icon == MessageIcon::Critical) {
        ++m_failures;
    }
}

void ConsoleHost::show_progress(const ConversionProgress& progress, const EventPump::Offer& offer) {
    // A new list forgets the last percentage, or it would not be drawn when it starts at the same
    // one. This comes before the test for a due turn, because the first line may have none.
    if (progress.lines_read == 1) {
        m_percent_drawn = EventPump::kNoProgress;
    }
    if (!offer.turn_due) {
        return;
    }
    // Reported to the pump even when nothing is drawn below.
    m_pump.turn_done();
    if (offer.percent == EventPump::kNoProgress || offer.percent == m_percent_drawn) {
        return;
    }
    m_console.err << kRestartLine << progress.ftitle << ' ' << offer.percent << '%' << std::flush;
    m_percent_drawn = offer.percent;
    m_progress_shown = true;
}

void ConsoleHost::clear_progress() {
    if (m_progress_shown) {
        m_console.err << kRestartLine << std::flush;
        m_progress_shown = false;
    }
}

}  // namespace speedvane::cli
