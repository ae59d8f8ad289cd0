#pragma once

#include <QKeySequence>
#include <QMainWindow>
#include <filesystem>
#include <string>
#include <vector>

#include "alerts/alert_table.h"
#include "common/program_folders.h"
#include "conversion/batch_run.h"
#include "settings/window_settings.h"
#include "ui/event_pump.h"
#include "ui/held_messages.h"
#include "ui/regional_settings.h"

class QAction;
class QGroupBox;

namespace speedvane::ui {

class AlertGrid;
class AlertTableModel;
class PointListChooser;
class StatusBox;

// The main window. It owns the program's state (the settings with the units text and the
// check marks, the alert table, unsaved_edits), wires the menus to the core's commands and
// is the host the batch run and the conversion work through.
class Form1 : public QMainWindow, private BatchHost {
  public:
    // folders: where settings.ini and the unit files are read and written (the layout's
    // folders, or a test's own folder).
    // clock gives the date and time of the status lines, pump_clock the pace of the event
    // pump; tests pass their own.
    Form1(ProgramFolders folders, UserDialogs& dialogs, PointListChooser& chooser,
          LocalClock clock = &QDateTime::currentDateTime,
          EventPump::Now pump_clock = &EventPump::Clock::now, QWidget* parent = nullptr);
    ~Form1() override;

    // Start-up, in this order: units "mph", the settings file, two status lines, the alert
    // table of the current units, and then the window is shown.
    void form_load();

    // The point lists given on the command line or dropped on the window: converted by the
    // same batch run as "Select and Convert Files", as if they had been chosen in its dialog,
    // once the window has handled the event at hand. Refused (false) while a run is under way.
    bool convert_files(std::vector<ChosenFile> files);

    const WindowSettings& settings() const { return m_settings; }
    const AlertTable& table() const { return m_table; }
    bool unsaved_edits() const { return m_unsaved_edits; }
    bool run_under_way() const { return m_run_under_way; }

  protected:
    // Exit and the close box: the question when there are unsaved edits, then the settings
    // file is written whatever the answer. During a batch run the request is held until the
    // run has ended.
    void closeEvent(QCloseEvent* event) override;
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dragMoveEvent(QDragMoveEvent* event) override;
    void dropEvent(QDropEvent* event) override;
    // Waits for the window's first exposure before the start-up boxes show.
    bool eventFilter(QObject* watched, QEvent* event) override;

  private:
    // A turn of the event loop during a conversion, with the progress caption when due.
    void take_turn(const EventPump::Offer& offer, const ConversionProgress& progress);
    void create_controls();
    void create_menus();
    QAction* add_item(QMenu* menu, const char* name, const char* text,
                      const QKeySequence& shortcut = {});
    void sync_check_marks();
    void set_run_commands_enabled(bool enabled);

    void populate_Grid(UserDialogs& dialogs);
    void show_startup_messages();
    void select_and_convert();
    // A run from the menu (files empty: the dialog chooses) or of given files. The run counts
    // as under way from begin_run on, so that nothing else starts in between.
    void begin_run();
    void run_batch(std::vector<ChosenFile> files);
    void save_values_command();
    void switch_units(const std::string& chosen);
    void choose_alert_type(bool always_shown);
    void toggle_also_gpi();
    void show_about();
    void grid_key(std::size_t row, AlertColumn column, char16_t code);

    // BatchHost
    bool miles_per_hour() const override { return m_settings.menu_mph; }
    bool always_shown() const override { return m_settings.menu_alert_always; }
    bool also_write_gpi() const override { return m_settings.menu_also_gpi; }
    std::chrono::system_clock::time_point gpi_creation_time() const override;
    const AlertTable& alert_table() const override { return m_table; }
    NumberNotation number_notation() const override { return m_notation; }
    void status(const std::string& txt) override;
    void process_events(const ConversionProgress& progress) override;
    UserDialogs& dialogs() override { return m_dialogs; }
    std::vector<ChosenFile> choose_point_lists() override;
    void set_grid_enabled(bool enabled) override;
    std::string local_date_time_text() override;

    const ProgramFolders m_folders;
    UserDialogs& m_dialogs;
    PointListChooser& m_chooser;
    const LocalClock m_clock;
    const NumberNotation m_notation;

    WindowSettings m_settings;
    AlertTable m_table;
    bool m_unsaved_edits = false;

    bool m_run_under_way = false;
    bool m_close_held = false;
    // Files the batch run takes in place of the dialog's answer.
    std::vector<ChosenFile> m_given_files;

    // Message boxes of the start-up (a unit file that cannot be loaded) wait until the window
    // is on the screen, so that they open over it; a run asked for meanwhile waits for them.
    HeldMessages m_startup_messages;
    bool m_startup_messages_pending = false;
    bool m_run_after_startup = false;
    std::vector<ChosenFile> m_files_after_startup;
    EventPump m_pump;

    QGroupBox* m_frame1 = nullptr;
    QGroupBox* m_frame2 = nullptr;
    AlertGrid* m_grid = nullptr;
    AlertTableModel* m_model = nullptr;
    StatusBox* m_status_box = nullptr;

    QAction* m_select_convert = nullptr;
    QAction* m_save_values = nullptr;
    QAction* m_also_gpi = nullptr;
    QAction* m_exit = nullptr;
    QAction* m_mph = nullptr;
    QAction* m_kph = nullptr;
    QAction* m_alert_standard = nullptr;
    QAction* m_alert_always = nullptr;
    QAction* m_about = nullptr;
};

}  // namespace speedvane::ui
