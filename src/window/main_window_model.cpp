#include "window/main_window_model.h"

#include <csignal>
#include <future>
#include <thread>
#include <utility>

#include "alerts/alert_table_commands.h"
#include "alerts/table_editing.h"
#include "common/program_identity.h"
#include "conversion/gpi_icon_choice.h"
#include "gps_unit/unit_choice.h"
#include "gps_unit/unit_copy.h"
#include "platform/process_signals.h"
#include "settings/settings_file.h"
#include "window/about_text.h"
#include "window/window_choices.h"

namespace speedvane {

MainWindowModel::MainWindowModel(Seams seams, WindowView& view)
    : m_seams(std::move(seams)),
      m_view(view),
      m_startup_messages(m_seams.dialogs),
      m_pump(m_seams.pump_clock, EventPump::kWindowPace) {}

void MainWindowModel::start_up() {
    m_settings.units = "mph";
    load_settings(m_seams.folders, m_settings);
    m_view.check_marks_changed();
    status(std::string(kProgramTitle) + " " + attribution_notice());
    status("");
    populate_grid(m_startup_messages);
    m_startup_held = !m_startup_messages.empty();
}

void MainWindowModel::window_shown() {
    if (m_window_shown) {
        return;
    }
    m_window_shown = true;
    m_startup_messages.show_all();
    // Only now: a run that arrives while the boxes are open must not start underneath them.
    m_startup_held = false;
    if (m_run_after_startup) {
        m_run_after_startup = false;
        run_batch(std::exchange(m_files_after_startup, {}));
    }
}

bool MainWindowModel::is_enabled(WindowCommand command) const {
    switch (command) {
        case WindowCommand::SelectAndConvert:
        case WindowCommand::Mph:
        case WindowCommand::Kph:
            return m_state == RunState::Idle;
        case WindowCommand::SaveValues:
        case WindowCommand::AlsoWriteGpi:
        case WindowCommand::AlsoSendToUnit:
        case WindowCommand::Exit:
        case WindowCommand::AlertStandard:
        case WindowCommand::AlertAlways:
        case WindowCommand::About:
            return true;
    }
    return true;
}

bool MainWindowModel::is_checked(WindowCommand command) const {
    return speedvane::is_checked(m_settings, command);
}

void MainWindowModel::invoke(WindowCommand command) {
    if (!is_enabled(command)) {
        m_view.check_marks_changed();
        return;
    }
    switch (command) {
        case WindowCommand::SelectAndConvert:
            select_and_convert();
            return;
        case WindowCommand::SaveValues:
            save_values(m_seams.folders, m_settings.units, m_table, m_unsaved_edits,
                        m_seams.dialogs);
            return;
        case WindowCommand::AlsoWriteGpi:
            choose_also_write_gpi(m_settings, !m_settings.menu_also_gpi);
            m_view.check_marks_changed();
            return;
        case WindowCommand::AlsoSendToUnit:
            choose_also_send(m_settings, !m_settings.menu_also_send);
            m_view.check_marks_changed();
            return;
        case WindowCommand::Exit:
            m_view.close_window();
            return;
        case WindowCommand::Mph:
            switch_units("mph");
            return;
        case WindowCommand::Kph:
            switch_units("kph");
            return;
        case WindowCommand::AlertStandard:
        case WindowCommand::AlertAlways:
            choose_alert_type(m_settings, command == WindowCommand::AlertAlways);
            m_view.check_marks_changed();
            return;
        case WindowCommand::About:
            m_seams.dialogs.show_message(about_text(), kAboutTitle, MessageIcon::Information);
            return;
    }
}

void MainWindowModel::switch_units(const std::string& units) {
    if (m_unsaved_edits &&
        !m_seams.dialogs.ask_yes_no("You have unsaved edits - do you want to swap units?")) {
        m_view.check_marks_changed();
        return;
    }
    choose_units(m_settings, units);
    m_view.check_marks_changed();
    populate_grid(m_seams.dialogs);
}

void MainWindowModel::populate_grid(UserDialogs& dialogs) {
    populate_table(m_seams.folders, m_settings.units, m_table, m_unsaved_edits, dialogs);
    m_view.table_reloaded();
}

void MainWindowModel::grid_key(std::size_t row, AlertColumn column, char16_t code) {
    handle_grid_key(m_table, m_settings.units, row, column, code, m_unsaved_edits);
    m_view.cells_changed();
}

bool MainWindowModel::request_close() {
    if (m_state != RunState::Idle) {
        // Closing now would end the program in the middle of a file; the run finishes first.
        if (m_state != RunState::CloseHeld) {
            set_state(RunState::CloseHeld);
            status("The window will close when the conversion has finished.");
        }
        return false;
    }
    const bool close_it =
        !m_unsaved_edits ||
        m_seams.dialogs.ask_yes_no("You have unsaved edits - are you sure you want to exit?");
    save_settings(m_seams.folders, m_settings);
    return close_it;
}

bool MainWindowModel::stop_signal_came(int signal) {
    if (m_batch_under_way) {
        std::raise(signal);
        return false;
    }
    save_settings(m_seams.folders, m_settings);
    return true;
}

void MainWindowModel::session_ends() {
    save_settings(m_seams.folders, m_settings);
}

void MainWindowModel::set_state(RunState state) {
    if (state != m_state) {
        m_state = state;
        m_view.run_state_changed(state);
    }
}

void MainWindowModel::select_and_convert() {
    if (m_state != RunState::Idle) {
        return;
    }
    set_state(RunState::Waiting);
    run_batch({});
}

bool MainWindowModel::convert_files(std::vector<ChosenFile> files) {
    if (m_state != RunState::Idle || files.empty()) {
        return false;
    }
    set_state(RunState::Waiting);
    m_view.call_soon([this, files = std::move(files)]() mutable { run_batch(std::move(files)); });
    return true;
}

void MainWindowModel::run_batch(std::vector<ChosenFile> files) {
    if (m_startup_held || (!files.empty() && !m_window_shown)) {
        // A start-up box is about to open (its event loop must not run the batch underneath
        // it), or the window is not at its place yet for the run's boxes to open over it.
        m_files_after_startup = std::move(files);
        m_run_after_startup = true;
        return;
    }
    if (files.empty()) {
        files = m_seams.chooser.choose_point_lists();
    }
    if (m_state == RunState::Waiting) {
        set_state(RunState::Converting);
    }
    m_pump.begin_run();
    m_batch_under_way = true;
    const int signal = start(*this, files);
    m_batch_under_way = false;
    if (signal != 0) {
        // Stopped by a signal while it converted: the list in hand was left as it was, and
        // the program ends as a close ends it (the session's settings written, no question
        // asked) and then as the signal asked.
        save_settings(m_seams.folders, m_settings);
        platform::end_by_signal(signal);
    }
    m_unit.reset();
    m_view.caption_changed(kProgramTitle);
    const bool close_held = m_state == RunState::CloseHeld;
    set_state(RunState::Idle);
    if (close_held) {
        m_view.close_window();
    }
}

void MainWindowModel::status(const std::string& txt) {
    m_view.status_line_added(txt);
}

void MainWindowModel::process_events(const ConversionProgress& progress) {
    const EventPump::Offer offer = m_pump.after_line(progress);
    if (!offer.turn_due) {
        return;
    }
    if (offer.percent != EventPump::kNoProgress) {
        m_view.caption_changed(std::string(kProgramTitle) + " - " + std::string(progress.ftitle) +
                               " " + std::to_string(offer.percent) + "%");
    } else {
        m_view.caption_changed(kProgramTitle);
    }
    m_view.handle_pending_events();
    m_pump.turn_done();
}

void MainWindowModel::run_stopped(const std::string& text) {
    status(text);
    m_seams.report_stop(text);
}

void MainWindowModel::set_grid_enabled(bool enabled) {
    m_view.grid_enabled_changed(enabled);
}

void MainWindowModel::run_started() {
    m_unit.reset();
    if (m_settings.menu_also_send) {
        const std::optional<gps_unit::FoundUnits> found = search_units();
        // The mark may have been taken off while the search ran: then no unit is asked for.
        if (found && m_settings.menu_also_send) {
            m_unit = gps_unit::unit_for_batch(*found, m_seams.dialogs,
                                              [this](const std::string& line) { status(line); });
        }
    }
}

std::optional<gps_unit::FoundUnits> MainWindowModel::search_units() {
    // A look at a sleeping or failing device can take seconds: the search runs on a thread of
    // its own while the window's events are handled at the pace of a run's turns.
    std::packaged_task<gps_unit::FoundUnits()> task(m_seams.find_gps_units);
    std::future<gps_unit::FoundUnits> result = task.get_future();
    std::thread searcher(std::move(task));
    const EventPump::Clock::time_point began = m_seams.pump_clock();
    bool caption_shown = false;
    while (result.wait_for(EventPump::kWindowPace.turn_interval) != std::future_status::ready) {
        if (platform::stop_signal() != 0) {
            // The run stops before its first list, and the program ends with it; a device
            // that never answers must not hold that up.
            searcher.detach();
            return std::nullopt;
        }
        if (!caption_shown &&
            m_seams.pump_clock() - began >= EventPump::kWindowPace.progress_delay) {
            m_view.caption_changed(std::string(kProgramTitle) + " - Looking for GPS units");
            caption_shown = true;
        }
        m_view.handle_pending_events();
    }
    searcher.join();
    if (caption_shown) {
        m_view.caption_changed(kProgramTitle);
    }
    return result.get();
}

void MainWindowModel::gpi_file_written(const std::string& gpi_path) {
    // The mark is read when each list has converted: taking it off during a run stops the
    // sending from the next list on.
    if (m_unit && m_settings.menu_also_send) {
        status(gps_unit::send_to_unit(*m_unit, gpi_path, *m_seams.volume_calls).status_line);
    }
}

std::chrono::system_clock::time_point MainWindowModel::gpi_creation_time() const {
    return m_seams.clock.now();
}

std::filesystem::path MainWindowModel::delivered_gpi_icon() const {
    return m_seams.folders.unit_file_to_read(kDeliveredGpiIcon);
}

std::string MainWindowModel::local_date_time_text() {
    return m_seams.clock.local_text(m_seams.clock.now());
}

}  // namespace speedvane
