#pragma once

#include <chrono>
#include <cstddef>
#include <cstdio>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "alerts/alert_table.h"
#include "common/number_notation.h"
#include "common/program_folders.h"
#include "common/user_dialogs.h"
#include "conversion/batch_run.h"
#include "conversion/event_pump.h"
#include "gps_unit/unit_search.h"
#include "gps_unit/volume_calls.h"
#include "settings/window_settings.h"
#include "window/held_messages.h"
#include "window/point_list_chooser.h"
#include "window/run_state.h"
#include "window/wall_clock.h"
#include "window/window_command.h"
#include "window/window_view.h"

namespace speedvane {

// The main window without its toolkit: the program's state (the remembered settings with the
// units and the check marks, the alert table and its unsaved edits, the run state) and the
// commands of its menus, its grid, its close box and its file drops. A front end (the Qt
// window, the Win32 window) owns one, builds the controls, passes every user action to it
// and shows what it reports through WindowView. The model is single-threaded: every call
// comes from the front end's UI thread, and so does every call it makes to the view (only
// Seams::find_gps_units runs on a thread of its own). It is the host the batch run and each
// conversion work through.
class MainWindowModel : private BatchHost {
  public:
    // Everything the model touches outside itself.
    struct Seams {
        // Where settings.ini and the unit files are read and written.
        ProgramFolders folders;
        // Questions and message boxes, modal over the window.
        UserDialogs& dialogs;
        // The file-open dialog of Select and Convert Files.
        PointListChooser& chooser;
        // The time of the status lines and of a GPI file's creation.
        WallClock clock;
        // The user's decimal separator, for the numbers of the alert table.
        NumberNotation notation = NumberNotation::period();
        // The clock that paces the event loop's turns during a run.
        EventPump::Now pump_clock = &EventPump::Clock::now;
        // The GPS units connected now, searched when a run with Also Send to GPS Unit starts
        // (on a thread of its own: it touches nothing of the model's), and the system calls
        // that copy onto them.
        std::function<gps_unit::FoundUnits()> find_gps_units = [] {
            return gps_unit::find_units(gps_unit::system_unit_places());
        };
        gps_unit::VolumeCalls* volume_calls = &gps_unit::system_volume_calls();
        // Where the line about a run stopped by a signal goes besides the status box, which
        // vanishes with the window a moment later: standard error, which outlives it (the
        // terminal the program was started from, or the desktop session's log).
        std::function<void(const std::string&)> report_stop = [](const std::string& line) {
            std::fputs(("Error : " + line + "\n").c_str(), stderr);
            std::fflush(stderr);
        };
    };

    // The state of a first start (mph, Standard, no GPI, an empty table); nothing is read and
    // view is not called until start_up. view must outlive the model.
    MainWindowModel(Seams seams, WindowView& view);

    MainWindowModel(const MainWindowModel&) = delete;
    MainWindowModel& operator=(const MainWindowModel&) = delete;

    // ---- Start-up

    // In this order: units "mph", the settings file (check_marks_changed), the two first
    // status lines, the alert table of the current units (table_reloaded). A unit file that
    // cannot be loaded is reported in a message box, held until window_shown. The front end
    // shows its window afterwards and calls window_shown once it is at its place.
    void start_up();

    // True while message boxes of the start-up wait for window_shown.
    bool startup_messages_held() const { return m_startup_held; }

    // The window is on the screen at its place (for a window manager: its first exposure).
    // Shows the held start-up boxes, each after the last was closed, and then begins a run that
    // was asked for meanwhile. A box opens centred over the window, so files given before
    // (on the command line, by "Open with") wait for this too, whose error boxes open over the
    // window as well. Does nothing after the first call.
    void window_shown();

    // ---- Commands

    // Whether a menu item can be chosen now: Select and Convert Files, MPH and KPH only while
    // no run is under way (a second run would nest inside the first, and a units switch in the
    // middle of a file would read km/h distances as feet); everything else always.
    bool is_enabled(WindowCommand command) const;

    // The check mark of a checkable command (see window_choices.h); false for the others.
    bool is_checked(WindowCommand command) const;

    // The user chose a menu item. Disabled commands are ignored. Check marks change only
    // through the model: choosing a checked item keeps it checked, and a command answered No
    // leaves the marks as they were (check_marks_changed is sent either way).
    //   SelectAndConvert: the file-open dialog, then a batch run of the files chosen.
    //   SaveValues: the question, then the alert table written to the unit file.
    //   AlsoWriteGpi: the mark toggles; taking it off takes Also Send to GPS Unit off too.
    //   AlsoSendToUnit: the mark toggles; checking it checks Also Write GPI too. While it is
    //     checked, a run looks for GPS units when it starts (a dialog picks one of several)
    //     and each list's GPI file is copied onto the unit once the list has converted; the
    //     status box gets a line for each copy, or one line when no unit is found.
    //   Exit: WindowView::close_window.
    //   Mph, Kph: with unsaved edits the question "...do you want to swap units?"; on Yes (or
    //     without edits) the units and marks change and the table of the units is loaded.
    //   AlertStandard, AlertAlways: the alert type marks.
    //   About: the About box.
    void invoke(WindowCommand command);

    // Point lists given on the command line or dropped on the window: converted by the same
    // batch run as Select and Convert Files, once the event at hand has been handled
    // (WindowView::call_soon: a drop would keep its source waiting for the whole run), and
    // after the start-up boxes. Refused (false) while a run is under way and for no files.
    bool convert_files(std::vector<ChosenFile> files);

    // Whether files dragged over the window may be dropped now: while no run is under way.
    bool accepts_files() const { return m_state == RunState::Idle; }

    // A key typed into the grid's current cell (row counted from the first data row): digits
    // edit the distance or time and recalculate the other column (cells_changed).
    void grid_key(std::size_t row, AlertColumn column, char16_t code);

    // The close box or Exit. During a run the request is held (one status line says so) and
    // the window is closed when the run has ended (close_window); returns false. Otherwise the
    // question when there are unsaved edits, then settings.ini is written whatever the answer;
    // returns true when the window may close.
    bool request_close();

    // A stop signal (SIGINT, SIGTERM, SIGHUP) came while no run's own catcher kept it: the
    // front end learns of it from its event loop (platform::StopSignalNotice). While no list
    // can be in hand (no run, a run waiting for its turn or for the file-open dialog, a box
    // of the window open) the program ends as a close ends it: settings.ini is written, without
    // the question about unsaved edits, which a signal does not wait for; returns true, and the
    // front end then ends the program as the signal asks (platform::end_by_signal). Reported
    // while the batch run converts (the signal came just before the run's catcher took over,
    // and a turn of the loop during the run brought the news), it is raised again for that
    // catcher, which stops the run as for a signal that comes during it; returns false.
    bool stop_signal_came(int signal);

    // The desktop session is about to end (Windows asks each window first): false while the
    // batch run converts, as the end would cut the list in hand off where it stands, so that
    // the front end can ask the system to wait and say why.
    bool session_may_end() const { return !m_batch_under_way; }
    // The session ends, and the program with it once the front end returns: settings.ini is
    // written as a close writes it, without the question about unsaved edits, which nobody
    // would answer. A list cut off in a run forced to end keeps its name and its earlier
    // files; its temporary files are removed by the next conversion of that list.
    void session_ends();

    // ---- State

    const WindowSettings& settings() const { return m_settings; }
    // The alert table the grid shows, unsaved edits included.
    const AlertTable& table() const { return m_table; }
    bool unsaved_edits() const { return m_unsaved_edits; }
    RunState run_state() const { return m_state; }
    bool run_under_way() const { return m_state != RunState::Idle; }

  private:
    void set_state(RunState state);
    void populate_grid(UserDialogs& dialogs);
    void select_and_convert();
    void switch_units(const std::string& units);
    // files: the files to convert, or empty for the file-open dialog to choose them.
    void run_batch(std::vector<ChosenFile> files);
    // The units found by find_gps_units, searched while the window's events are handled;
    // none when a stop signal came first.
    std::optional<gps_unit::FoundUnits> search_units();

    // BatchHost
    bool miles_per_hour() const override { return m_settings.menu_mph; }
    std::string alert_table_file_name() const override { return m_settings.units + ".csv"; }
    bool always_shown() const override { return m_settings.menu_alert_always; }
    bool also_write_gpi() const override { return m_settings.menu_also_gpi; }
    void gpi_file_written(const std::string& gpi_path) override;
    void run_started() override;
    std::chrono::system_clock::time_point gpi_creation_time() const override;
    std::filesystem::path delivered_gpi_icon() const override;
    const AlertTable& alert_table() const override { return m_table; }
    NumberNotation number_notation() const override { return m_seams.notation; }
    void status(const std::string& txt) override;
    void process_events(const ConversionProgress& progress) override;
    UserDialogs& dialogs() override { return m_seams.dialogs; }
    void set_grid_enabled(bool enabled) override;
    std::string local_date_time_text() override;
    void run_stopped(const std::string& text) override;

    Seams m_seams;
    WindowView& m_view;

    WindowSettings m_settings;
    AlertTable m_table;
    bool m_unsaved_edits = false;
    RunState m_state = RunState::Idle;

    HeldMessages m_startup_messages;
    bool m_startup_held = false;
    bool m_window_shown = false;
    // A run asked for while the start-up boxes were held, with its files (empty: the dialog).
    bool m_run_after_startup = false;
    std::vector<ChosenFile> m_files_after_startup;

    EventPump m_pump;
    // Inside the batch run (start in batch_run.h), whose StopSignalCatcher keeps stop signals.
    bool m_batch_under_way = false;

    // The unit this run's GPI files go to; none when sending is off or no unit was found.
    std::optional<gps_unit::GpsUnit> m_unit;
};

}  // namespace speedvane
