#pragma once

#include <QKeySequence>
#include <QMainWindow>
#include <map>
#include <string>
#include <vector>

#include "common/program_folders.h"
#include "ui/regional_settings.h"
#include "ui/stop_signal_watch.h"
#include "window/main_window_model.h"
#include "window/window_view.h"

class QAction;
class QGroupBox;

namespace speedvane::ui {

class AlertGrid;
class AlertTableModel;
class StatusBox;

// The main window in Qt: the controls, the menus and the drops of the program's window, laid
// out as the window always was, over MainWindowModel, which holds the state and does the work.
// It passes every user action to the model and shows what the model reports.
class MainWindow final : public QMainWindow, private WindowView {
  public:
    // folders: where settings.ini and the unit files are read and written (the layout's
    // folders, or a test's own folder).
    // clock gives the date and time of the status lines, pump_clock the pace of the event
    // pump; tests pass their own.
    MainWindow(ProgramFolders folders, UserDialogs& dialogs, PointListChooser& chooser,
               LocalClock clock = &QDateTime::currentDateTime,
               EventPump::Now pump_clock = &EventPump::Clock::now, QWidget* parent = nullptr);
    ~MainWindow() override;

    // Start-up (MainWindowModel::start_up), then the window is shown; message boxes of the
    // start-up wait for its first exposure.
    void form_load();

    // The point lists given on the command line or dropped on the window
    // (MainWindowModel::convert_files).
    bool convert_files(std::vector<ChosenFile> files) {
        return m_model.convert_files(std::move(files));
    }

    MainWindowModel& model() { return m_model; }
    const WindowSettings& settings() const { return m_model.settings(); }
    const AlertTable& table() const { return m_model.table(); }
    bool unsaved_edits() const { return m_model.unsaved_edits(); }
    bool run_under_way() const { return m_model.run_under_way(); }

  protected:
    // Exit and the close box: MainWindowModel::request_close decides.
    void closeEvent(QCloseEvent* event) override;
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dragMoveEvent(QDragMoveEvent* event) override;
    void dropEvent(QDropEvent* event) override;
    // Waits for the window's first exposure before the start-up boxes show.
    bool eventFilter(QObject* watched, QEvent* event) override;
    // A new font or style lays the controls out again.
    void changeEvent(QEvent* event) override;

  private:
    void create_controls();
    // Places the frames, the grid and the status box for the fonts in use (see main_window.cpp).
    void lay_out_controls();
    void create_menus();
    QAction* add_item(QMenu* menu, WindowCommand command, const char* name, const char* text,
                      const QKeySequence& shortcut = {});

    // WindowView
    void status_line_added(const std::string& line) override;
    void check_marks_changed() override;
    void run_state_changed(RunState state) override;
    void table_reloaded() override;
    void cells_changed() override;
    void grid_enabled_changed(bool enabled) override;
    void caption_changed(const std::string& caption) override;
    void handle_pending_events() override;
    void call_soon(std::function<void()> task) override;
    void close_window() override;

    MainWindowModel m_model;

    QGroupBox* m_frame1 = nullptr;
    QGroupBox* m_frame2 = nullptr;
    AlertGrid* m_grid = nullptr;
    AlertTableModel* m_table_model = nullptr;
    StatusBox* m_status_box = nullptr;
    std::map<WindowCommand, QAction*> m_items;
    StopSignalWatch m_stop_watch;
};

}  // namespace speedvane::ui
