#pragma once

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <iosfwd>
#include <optional>
#include <string>
#include <vector>

#include "alerts/alert_table.h"
#include "common/user_dialogs.h"
#include "conversion/batch_run.h"
#include "conversion/event_pump.h"
#include "gps_unit/gps_unit.h"
#include "gps_unit/unit_search.h"
#include "gps_unit/volume_calls.h"
#include "settings/window_settings.h"

namespace speedvane::cli {

// Where a conversion from the command line writes, and what it takes from its surroundings.
struct Console {
    using Clock = EventPump::Clock;
    using Now = EventPump::Now;

    Console(std::ostream& out_stream, std::ostream& err_stream)
        : out(out_stream), err(err_stream) {}

    std::ostream& out;  // the status lines
    std::ostream& err;  // failures and the progress line
    // Only a terminal gets the progress line: in a log file or a pipe it would be noise.
    bool err_is_terminal = false;
    NumberNotation notation = NumberNotation::period();
    // The local date and time as the user's regional settings write them.
    std::function<std::string()> local_date_time_text;
    Now now = &Clock::now;
    // The GPS units connected now, for --to-unit and --list-units, and the system calls that
    // copy onto them.
    std::function<gps_unit::FoundUnits()> find_gps_units = [] {
        return gps_unit::find_units(gps_unit::system_unit_places());
    };
    gps_unit::VolumeCalls* volume_calls = &gps_unit::system_volume_calls();
};

// The batch run's host without a window. The status lines the window logs go to standard
// output, each message box (the conversion's "Error : " texts) to standard error, and a
// failure counts against the exit status. There is no grid to disable and nobody to ask, so
// questions are answered No. On a terminal a file that converts for longer than a second gets
// a progress line, redrawn at the event pump's console pace.
class ConsoleHost : public BatchHost, private UserDialogs {
  public:
    // delivered_gpi_icon: the icon GPI files get when their list has none of its own.
    ConsoleHost(WindowSettings settings, const AlertTable& table, Console& console,
                std::filesystem::path delivered_gpi_icon = {});
    ~ConsoleHost() override;

    // Critical message boxes shown so far (each is a point list that did not convert), and
    // GPI files that could not be sent.
    int failures() const { return m_failures; }

    // Each list's GPI file also goes to unit from now on; its line goes to standard output,
    // or, when the copy fails, to standard error as an error.
    void send_to(const gps_unit::GpsUnit& unit) { m_unit = unit; }

    // BatchHost
    bool miles_per_hour() const override { return m_settings.menu_mph; }
    std::string alert_table_file_name() const override { return m_settings.units + ".csv"; }
    bool always_shown() const override { return m_settings.menu_alert_always; }
    bool also_write_gpi() const override { return m_settings.menu_also_gpi; }
    void gpi_file_written(const std::string& gpi_path) override;
    std::filesystem::path delivered_gpi_icon() const override { return m_delivered_gpi_icon; }
    const AlertTable& alert_table() const override { return m_table; }
    NumberNotation number_notation() const override { return m_console.notation; }
    void status(const std::string& txt) override;
    void process_events(const ConversionProgress& progress) override {
        if (m_console.err_is_terminal) {
            show_progress(progress, m_pump.after_line(progress));
        }
    }
    UserDialogs& dialogs() override { return *this; }
    void set_grid_enabled(bool) override {}
    std::string local_date_time_text() override;
    void run_stopped(const std::string& text) override;

  private:
    // UserDialogs
    bool ask_yes_no(const std::string& question) override;
    void show_message(const std::string& text, const std::string& title, MessageIcon icon) override;

    void show_progress(const ConversionProgress& progress, const EventPump::Offer& offer);
    // The progress line is wiped before anything else is written, so that no line of the
    // log starts in the middle of it.
    void clear_progress();

    const WindowSettings m_settings;
    std::optional<gps_unit::GpsUnit> m_unit;
    const AlertTable& m_table;
    Console& m_console;
    std::filesystem::path m_delivered_gpi_icon;
    int m_failures = 0;

    EventPump m_pump;
    int m_percent_drawn = EventPump::kNoProgress;
    bool m_progress_shown = false;
};

// Console text: the CR LF of the window's lines become the terminal's LF.
std::string with_console_line_ends(const std::string& text);

}  // namespace speedvane::cli
