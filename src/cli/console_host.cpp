#include "cli/console_host.h"

#include <ostream>

namespace speedvane::cli {

namespace {

// Carriage return, then the terminal's erase-to-end-of-line sequence (ECMA-48 EL).
constexpr const char* kRestartLine = "\r\x1b[K";

}  // namespace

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

ConsoleHost::ConsoleHost(std::vector<ChosenFile> files, const WindowSettings& settings,
                         const AlertTable& table, Console& console)
    : m_files(std::move(files)), m_settings(settings), m_table(table), m_console(console) {}

ConsoleHost::~ConsoleHost() {
    clear_progress();
}

void ConsoleHost::status(const std::string& txt) {
    clear_progress();
    // Flushed line by line: a script that reads both streams sees them in the order written.
    m_console.out << with_console_line_ends(txt) << '\n' << std::flush;
}

std::string ConsoleHost::local_date_time_text() {
    return m_console.local_date_time_text ? m_console.local_date_time_text() : std::string();
}

bool ConsoleHost::ask_yes_no(const std::string&) {
    return false;
}

void ConsoleHost::show_message(const std::string& text, const std::string&, MessageIcon icon) {
    clear_progress();
    m_console.err << with_console_line_ends(text) << '\n' << std::flush;
    if (icon == MessageIcon::Critical) {
        ++m_failures;
    }
}

void ConsoleHost::show_progress(const ConversionProgress& progress) {
    m_lines_since_clock_read = 0;
    const Console::Clock::time_point now = m_console.now();
    if (progress.lines_read == 1) {
        m_file_started = now;
        m_percent_drawn = -1;
        return;
    }
    if (now - m_file_started < kProgressDelay || progress.bytes_total == 0 ||
        now - m_last_drawn < kRedrawInterval) {
        return;
    }
    const int percent = static_cast<int>(progress.bytes_read * 100 / progress.bytes_total);
    if (percent == m_percent_drawn) {
        return;
    }
    m_console.err << kRestartLine << progress.ftitle << ' ' << percent << '%' << std::flush;
    m_percent_drawn = percent;
    m_last_drawn = now;
    m_progress_shown = true;
}

void ConsoleHost::clear_progress() {
    if (m_progress_shown) {
        m_console.err << kRestartLine << std::flush;
        m_progress_shown = false;
    }
}

}  // namespace speedvane::cli
