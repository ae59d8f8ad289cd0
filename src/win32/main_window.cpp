#include "win32/main_window.h"

#include <shellapi.h>

#include <array>
#include <cwchar>
#include <utility>

#include "cli/given_files.h"
#include "common/program_identity.h"
#include "win32/alert_grid.h"
#include "win32/command_ids.h"
#include "win32/open_file_dialog.h"
#include "win32/regional_settings.h"
#include "win32/twips.h"
#include "win32/wide_text.h"
#include "window/window_choices.h"

namespace speedvane::win32 {

namespace {

// A fixed, single-line border with a caption and a close box: no minimise or maximise
// button, and no resizing. No WS_CLIPCHILDREN: the frames are drawn through, as group boxes
// paint only their border and caption.
constexpr DWORD kWindowStyle = WS_OVERLAPPED | WS_CAPTION | WS_SYSMENU;
constexpr DWORD kWindowExStyle = 0;

// The client area below the menu bar, and the places of the controls, in twips. The grid and
// the status box sit inside their frames; they are the frames' siblings, as in a dialog, so
// that their notifications reach the window.
constexpr int kClientWidth = 9720;
constexpr int kClientHeight = 3180;
struct Place {
    int left, top, width, height;
};
constexpr Place kFrame1{60, 60, 4815, 3075};
constexpr Place kGrid{kFrame1.left + 120, kFrame1.top + 240, 4635, 2715};
constexpr Place kFrame2{4980, 60, 4695, 3075};
constexpr Place kText1{kFrame2.left + 120, kFrame2.top + 240, 4455, 2655};

// Window messages of the program's own.
constexpr UINT kCallSoonMessage = WM_APP + 1;
constexpr UINT kShownMessage = WM_APP + 2;

struct MenuCommand {
    int id;
    WindowCommand command;
};
constexpr std::array<MenuCommand, 10> kMenuCommands = {{
    {IDM_SELECT_CONVERT, WindowCommand::SelectAndConvert},
    {IDM_SAVE_VALUES, WindowCommand::SaveValues},
    {IDM_ALSO_GPI, WindowCommand::AlsoWriteGpi},
    {IDM_ALSO_SEND, WindowCommand::AlsoSendToUnit},
    {IDM_EXIT, WindowCommand::Exit},
    {IDM_MPH, WindowCommand::Mph},
    {IDM_KPH, WindowCommand::Kph},
    {IDM_ALERT_STANDARD, WindowCommand::AlertStandard},
    {IDM_ALERT_ALWAYS, WindowCommand::AlertAlways},
    {IDM_ABOUT, WindowCommand::About},
}};

void place(HWND control, const Place& at, UINT dpi) {
    SetWindowPos(control, nullptr, twips(at.left, dpi), twips(at.top, dpi), twips(at.width, dpi),
                 twips(at.height, dpi), SWP_NOZORDER | SWP_NOACTIVATE);
}

bool font_installed(const wchar_t* face) {
    LOGFONTW wanted{};
    wanted.lfCharSet = DEFAULT_CHARSET;
    wcsncpy(wanted.lfFaceName, face, LF_FACESIZE - 1);
    bool found = false;
    const HDC dc = GetDC(nullptr);
    EnumFontFamiliesExW(
        dc, &wanted,
        [](const LOGFONTW*, const TEXTMETRICW*, DWORD, LPARAM seen) -> int {
            *reinterpret_cast<bool*>(seen) = true;
            return 0;
        },
        reinterpret_cast<LPARAM>(&found), 0);
    ReleaseDC(nullptr, dc);
    return found;
}

// The grid's font: "MS Sans Serif" at 8.25 points. Where "Microsoft Sans Serif" is installed
// (every Windows since 2000), that outline form of it with the same metrics is taken, so that
// the grid stays sharp at every density; the bitmap font has a few sizes only.
HFONT create_grid_font(UINT dpi) {
    LOGFONTW font{};
    font.lfHeight = -MulDiv(825, static_cast<int>(dpi), 7200);
    font.lfWeight = FW_NORMAL;
    font.lfCharSet = DEFAULT_CHARSET;
    font.lfQuality = CLEARTYPE_QUALITY;
    const wchar_t* face =
        font_installed(L"Microsoft Sans Serif") ? L"Microsoft Sans Serif" : L"MS Sans Serif";
    wcsncpy(font.lfFaceName, face, LF_FACESIZE - 1);
    return CreateFontIndirectW(&font);
}

// The system's message font at the density, for the frames' captions and the status box.
HFONT create_ui_font(UINT dpi) {
    NONCLIENTMETRICSW metrics{};
    metrics.cbSize = sizeof(metrics);
    if (SystemParametersInfoForDpi(SPI_GETNONCLIENTMETRICS, sizeof(metrics), &metrics, 0, dpi) ==
        FALSE) {
        return nullptr;
    }
    return CreateFontIndirectW(&metrics.lfMessageFont);
}

SIZE window_size(UINT dpi) {
    RECT frame{0, 0, twips(kClientWidth, dpi), twips(kClientHeight, dpi)};
    AdjustWindowRectExForDpi(&frame, kWindowStyle, TRUE, kWindowExStyle, dpi);
    return SIZE{frame.right - frame.left, frame.bottom - frame.top};
}

}  // namespace

void MainWindow::register_classes(HINSTANCE instance) {
    WNDCLASSEXW window_class{};
    window_class.cbSize = sizeof(window_class);
    window_class.lpfnWndProc = &MainWindow::window_procedure;
    window_class.hInstance = instance;
    window_class.hIcon = LoadIconW(instance, MAKEINTRESOURCEW(IDI_SPEEDVANE));
    window_class.hIconSm = static_cast<HICON>(LoadImageW(instance, MAKEINTRESOURCEW(IDI_SPEEDVANE),
                                                         IMAGE_ICON, GetSystemMetrics(SM_CXSMICON),
                                                         GetSystemMetrics(SM_CYSMICON), 0));
    window_class.hCursor = LoadCursorW(nullptr, IDC_ARROW);
    window_class.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_BTNFACE + 1);
    window_class.lpszClassName = kClassName;
    RegisterClassExW(&window_class);
    AlertGrid::register_class(instance);
}

MainWindow::MainWindow(HINSTANCE instance, ProgramFolders folders)
    : m_instance(instance),
      m_model(MainWindowModel::Seams{std::move(folders), m_dialogs, *this, user_wall_clock(),
                                     user_number_notation()},
              *this) {}

MainWindow::~MainWindow() {
    if (m_window != nullptr) {
        DestroyWindow(m_window);
    }
    if (m_ui_font != nullptr) {
        DeleteObject(m_ui_font);
    }
    if (m_grid_font != nullptr) {
        DeleteObject(m_grid_font);
    }
}

void MainWindow::open(int show_command, std::vector<ChosenFile> given_files) {
    m_menu = LoadMenuW(m_instance, MAKEINTRESOURCEW(IDR_MAIN_MENU));
    m_shortcuts = LoadAcceleratorsW(m_instance, MAKEINTRESOURCEW(IDR_ACCELERATORS));
    m_window = CreateWindowExW(kWindowExStyle, kClassName, to_wide(kProgramTitle).c_str(),
                               kWindowStyle, CW_USEDEFAULT, CW_USEDEFAULT, CW_USEDEFAULT,
                               CW_USEDEFAULT, nullptr, m_menu, m_instance, this);
    m_loop.emplace(m_window, m_shortcuts);
    m_dialogs.set_owner(m_window);
    fit_client_area(nullptr);

    m_model.start_up();
    run_state_changed(m_model.run_state());
    ShowWindow(m_window, show_command);
    UpdateWindow(m_window);
    SetFocus(m_grid->handle());
    // The held start-up boxes open over the window once it is on the screen, and a run of
    // the given files waits for them.
    PostMessageW(m_window, kShownMessage, 0, 0);
    m_model.convert_files(std::move(given_files));
}

int MainWindow::run() {
    return m_loop->run();
}

LRESULT CALLBACK MainWindow::window_procedure(HWND window, UINT message, WPARAM wparam,
                                              LPARAM lparam) {
    if (message == WM_NCCREATE) {
        auto* self =
            static_cast<MainWindow*>(reinterpret_cast<CREATESTRUCTW*>(lparam)->lpCreateParams);
        self->m_window = window;
        SetWindowLongPtrW(window, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(self));
    }
    auto* self = reinterpret_cast<MainWindow*>(GetWindowLongPtrW(window, GWLP_USERDATA));
    if (self == nullptr) {
        return DefWindowProcW(window, message, wparam, lparam);
    }
    if (message == WM_NCDESTROY) {
        SetWindowLongPtrW(window, GWLP_USERDATA, 0);
        self->m_window = nullptr;
        return DefWindowProcW(window, message, wparam, lparam);
    }
    return self->handle(message, wparam, lparam);
}

LRESULT MainWindow::handle(UINT message, WPARAM wparam, LPARAM lparam) {
    switch (message) {
        case WM_CREATE:
            m_dpi = GetDpiForWindow(m_window);
            create_controls();
            apply_density(m_dpi);
            return 0;
        case WM_COMMAND:
            // Menu items and their shortcuts; Enter and Escape (IDOK, IDCANCEL) do nothing.
            if (lparam == 0) {
                command(LOWORD(wparam));
            }
            return 0;
        case WM_CTLCOLORSTATIC:
            if (reinterpret_cast<HWND>(lparam) == m_status_box.handle()) {
                return reinterpret_cast<LRESULT>(
                    StatusBox::colour_control(reinterpret_cast<HDC>(wparam)));
            }
            break;
        case WM_DROPFILES:
            files_dropped(reinterpret_cast<HDROP>(wparam));
            return 0;
        case WM_ACTIVATE:
            if (LOWORD(wparam) == WA_INACTIVE) {
                m_focus_before_deactivation = GetFocus();
            } else if (m_focus_before_deactivation != nullptr &&
                       IsChild(m_window, m_focus_before_deactivation) &&
                       IsWindowEnabled(m_focus_before_deactivation)) {
                SetFocus(m_focus_before_deactivation);
                return 0;
            }
            break;
        case WM_DPICHANGED:
            apply_density(HIWORD(wparam));
            fit_client_area(reinterpret_cast<const RECT*>(lparam));
            return 0;
        case kCallSoonMessage:
            run_queued_calls();
            return 0;
        case kShownMessage:
            m_model.window_shown();
            return 0;
        case WM_CLOSE:
            if (m_model.request_close()) {
                DestroyWindow(m_window);
            }
            return 0;
        case WM_QUERYENDSESSION:
            // The system shows the reason beside the window, and the user may still end the
            // session at once; the block goes when the session goes on (WM_ENDSESSION, FALSE).
            if (!m_model.session_may_end()) {
                ShutdownBlockReasonCreate(m_window, L"Speedvane is converting a list");
                return FALSE;
            }
            return TRUE;
        case WM_ENDSESSION:
            if (wparam != FALSE) {
                // The process may be ended as soon as this returns.
                m_model.session_ends();
            } else {
                ShutdownBlockReasonDestroy(m_window);
            }
            return 0;
        case WM_DESTROY:
            PostQuitMessage(0);
            return 0;
        default:
            break;
    }
    return DefWindowProcW(m_window, message, wparam, lparam);
}

void MainWindow::fit_client_area(const RECT* place) {
    const SIZE size = window_size(m_dpi);
    UINT flags = SWP_NOZORDER | SWP_NOACTIVATE;
    if (place == nullptr) {
        flags |= SWP_NOMOVE;
    }
    SetWindowPos(m_window, nullptr, place != nullptr ? place->left : 0,
                 place != nullptr ? place->top : 0, size.cx, size.cy, flags);
    // The frame and menu bar as they came out (a menu bar in two rows, a frame drawn at another
    // density than the one asked for) may leave another client area: corrected once.
    RECT client{};
    GetClientRect(m_window, &client);
    const int wider = twips(kClientWidth, m_dpi) - client.right;
    const int higher = twips(kClientHeight, m_dpi) - client.bottom;
    if (wider != 0 || higher != 0) {
        RECT outside{};
        GetWindowRect(m_window, &outside);
        SetWindowPos(m_window, nullptr, 0, 0, outside.right - outside.left + wider,
                     outside.bottom - outside.top + higher,
                     SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
    }
}

void MainWindow::create_controls() {
    const auto frame = [this](const wchar_t* caption, int id) {
        return CreateWindowExW(
            0, L"BUTTON", caption, WS_CHILD | WS_VISIBLE | WS_CLIPSIBLINGS | BS_GROUPBOX, 0, 0, 0,
            0, m_window, reinterpret_cast<HMENU>(static_cast<INT_PTR>(id)), m_instance, nullptr);
    };
    m_frame1 = frame(L"Alert Distance / Time Settings", IDC_FRAME1);
    m_grid = AlertGrid::create(m_window, IDC_GRID, m_model.table(),
                               L"Alter distance / time for each speed");
    m_grid->set_key_handler([this](std::size_t row, AlertColumn column, char16_t code) {
        m_model.grid_key(row, column, code);
    });
    m_frame2 = frame(L"Status", IDC_FRAME2);
    m_status_box.create(m_window, IDC_TEXT1);
    // The tab order is the order of creation: the grid, then the status box.
    SetWindowPos(m_frame2, HWND_BOTTOM, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
    SetWindowPos(m_frame1, HWND_BOTTOM, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
}

void MainWindow::apply_density(UINT dpi) {
    m_dpi = dpi;
    const HFONT old_ui = m_ui_font;
    const HFONT old_grid = m_grid_font;
    m_ui_font = create_ui_font(dpi);
    m_grid_font = create_grid_font(dpi);
    for (const HWND control : {m_frame1, m_frame2, m_status_box.handle()}) {
        SendMessageW(control, WM_SETFONT, reinterpret_cast<WPARAM>(m_ui_font), TRUE);
    }
    layout_controls();
    m_grid->set_font(m_grid_font, dpi);
    if (old_ui != nullptr) {
        DeleteObject(old_ui);
    }
    if (old_grid != nullptr) {
        DeleteObject(old_grid);
    }
}

void MainWindow::layout_controls() {
    place(m_frame1, kFrame1, m_dpi);
    place(m_grid->handle(), kGrid, m_dpi);
    place(m_frame2, kFrame2, m_dpi);
    place(m_status_box.handle(), kText1, m_dpi);
}

void MainWindow::command(int id) {
    for (const MenuCommand& item : kMenuCommands) {
        if (item.id == id) {
            m_model.invoke(item.command);
            return;
        }
    }
}

void MainWindow::files_dropped(HDROP drop) {
    // The files of a drop in its order; nothing when any of it is a folder, which the run
    // could only report as failed, or a name with a lone surrogate, which no UTF-8 text
    // names: read with U+FFFD in its place, it could be another file's name.
    std::vector<std::string> names;
    bool only_files = true;
    const UINT count = DragQueryFileW(drop, 0xFFFFFFFF, nullptr, 0);
    for (UINT i = 0; i < count; ++i) {
        std::wstring name(DragQueryFileW(drop, i, nullptr, 0) + 1, L'\0');
        name.resize(DragQueryFileW(drop, i, name.data(), static_cast<UINT>(name.size())));
        const DWORD attributes = GetFileAttributesW(name.c_str());
        if ((attributes != INVALID_FILE_ATTRIBUTES &&
             (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0) ||
            !is_valid_utf16(name)) {
            only_files = false;
        }
        names.push_back(to_utf8(name));
    }
    DragFinish(drop);
    if (only_files && !names.empty() && m_model.accepts_files()) {
        m_model.convert_files(cli::files_named(names));
    }
}

void MainWindow::run_queued_calls() {
    while (!m_queued_calls.empty()) {
        std::function<void()> task = std::move(m_queued_calls.front());
        m_queued_calls.pop_front();
        task();
    }
}

void MainWindow::status_line_added(const std::string& line) {
    m_status_box.append_line(line);
}

void MainWindow::check_marks_changed() {
    for (const MenuCommand& item : kMenuCommands) {
        if (is_checkable(item.command)) {
            CheckMenuItem(
                m_menu, static_cast<UINT>(item.id),
                MF_BYCOMMAND | (m_model.is_checked(item.command) ? MF_CHECKED : MF_UNCHECKED));
        }
    }
}

void MainWindow::run_state_changed(RunState) {
    for (const MenuCommand& item : kMenuCommands) {
        EnableMenuItem(m_menu, static_cast<UINT>(item.id),
                       MF_BYCOMMAND | (m_model.is_enabled(item.command) ? MF_ENABLED : MF_GRAYED));
    }
    DragAcceptFiles(m_window, m_model.accepts_files() ? TRUE : FALSE);
}

void MainWindow::table_reloaded() {
    m_grid->table_reloaded();
}

void MainWindow::cells_changed() {
    m_grid->cells_changed();
}

void MainWindow::grid_enabled_changed(bool enabled) {
    const HWND grid = m_grid->handle();
    if (!enabled) {
        m_grid_had_focus = GetFocus() == grid;
        EnableWindow(grid, FALSE);
        return;
    }
    EnableWindow(grid, TRUE);
    const HWND focus = GetFocus();
    if (m_grid_had_focus && (focus == nullptr || focus == m_window)) {
        SetFocus(grid);
    }
}

void MainWindow::caption_changed(const std::string& caption) {
    SetWindowTextW(m_window, to_wide(caption).c_str());
}

void MainWindow::handle_pending_events() {
    m_loop->handle_pending();
}

void MainWindow::call_soon(std::function<void()> task) {
    m_queued_calls.push_back(std::move(task));
    PostMessageW(m_window, kCallSoonMessage, 0, 0);
}

void MainWindow::close_window() {
    // Posted, as the close box's request is: the window goes once the command at hand is done.
    PostMessageW(m_window, WM_CLOSE, 0, 0);
}

std::vector<ChosenFile> MainWindow::choose_point_lists() {
    return win32::choose_point_lists(m_window, m_dialogs);
}

}  // namespace speedvane::win32
