#pragma once

#include <windows.h>

#include <deque>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "common/program_folders.h"
#include "win32/message_boxes.h"
#include "win32/message_loop.h"
#include "win32/status_box.h"
#include "window/main_window_model.h"
#include "window/point_list_chooser.h"
#include "window/window_view.h"

namespace speedvane::win32 {

class AlertGrid;

// The main window Form1 in Windows' own controls: a fixed-size window with a caption and a
// close box, the menus, the framed grid (Frame1, MSFlexGrid1) and the framed status box
// (Frame2, Text1). It adapts MainWindowModel as the Qt window does: every user action goes to
// the model, and the window shows what the model reports through WindowView.
class MainWindow final : public WindowView, private PointListChooser {
  public:
    static constexpr const wchar_t* kClassName = L"SpeedvaneForm1";
    static void register_classes(HINSTANCE instance);

    MainWindow(HINSTANCE instance, ProgramFolders folders);
    ~MainWindow() override;
    MainWindow(const MainWindow&) = delete;
    MainWindow& operator=(const MainWindow&) = delete;

    // Start-up: the model's start-up (settings, the first status lines, the table), then the
    // window is shown; its held boxes follow once it is on the screen, and then the given
    // files are converted. show_command: how the window is shown (nCmdShow).
    void open(int show_command, std::vector<ChosenFile> given_files);

    // The message loop until the window has closed; the program's exit code.
    int run();

    HWND handle() const { return m_window; }
    const MainWindowModel& model() const { return m_model; }

  private:
    static LRESULT CALLBACK window_procedure(HWND window, UINT message, WPARAM wparam,
                                             LPARAM lparam);
    LRESULT handle(UINT message, WPARAM wparam, LPARAM lparam);

    void create_controls();
    void apply_density(UINT dpi);
    void layout_controls();
    // The window sized for its client area at the density, at place when given.
    void fit_client_area(const RECT* place);
    void command(int id);
    void files_dropped(HDROP drop);
    void run_queued_calls();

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

    // PointListChooser
    std::vector<ChosenFile> choose_point_lists() override;

    HINSTANCE m_instance;
    MessageBoxes m_dialogs;
    MainWindowModel m_model;

    HWND m_window = nullptr;
    HMENU m_menu = nullptr;
    HACCEL m_shortcuts = nullptr;
    std::optional<MessageLoop> m_loop;
    HWND m_frame1 = nullptr;
    HWND m_frame2 = nullptr;
    AlertGrid* m_grid = nullptr;  // owned by its window
    StatusBox m_status_box;
    // The control that had the keyboard focus when the window was last deactivated, and whether
    // the grid had it when a run disabled it: each gets it back, as in a dialog.
    HWND m_focus_before_deactivation = nullptr;
    bool m_grid_had_focus = false;

    UINT m_dpi = USER_DEFAULT_SCREEN_DPI;
    HFONT m_ui_font = nullptr;
    HFONT m_grid_font = nullptr;

    std::deque<std::function<void()>> m_queued_calls;
};

}  // namespace speedvane::win32
