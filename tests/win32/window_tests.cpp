// The Windows window in the process, under Wine: its layout in twips, its menus, the grid's
// keys reaching the table, the status box, and files dropped on it (WM_DROPFILES). No box
// opens in any of these cases; questions and boxes are the end-to-end test's.
#include <windows.h>

#include <commctrl.h>
#include <gtest/gtest.h>
#include <shlobj.h>

#include <chrono>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <random>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "win32/command_ids.h"
#include "win32/main_window.h"
#include "win32/twips.h"
#include "win32/wide_text.h"

namespace speedvane::win32 {
namespace {

std::string read_bytes(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

void write_bytes(const std::filesystem::path& path, const std::string& bytes) {
    std::ofstream(path, std::ios::binary) << bytes;
}

std::wstring window_text(HWND window) {
    std::wstring text(static_cast<std::size_t>(GetWindowTextLengthW(window)) + 1, L'\0');
    text.resize(static_cast<std::size_t>(
        GetWindowTextW(window, text.data(), static_cast<int>(text.size()))));
    return text;
}

// A program folder of its own with the delivered unit files, and the window over it.
class WindowTest : public testing::Test {
  protected:
    void SetUp() override {
        std::random_device device;
        m_folder = std::filesystem::temp_directory_path() /
                   ("speedvane-window-" + std::to_string(device()) + std::to_string(device()));
        std::filesystem::create_directories(m_folder);
        for (const char* name : {"mph.csv", "kph.csv"}) {
            std::filesystem::copy_file(std::filesystem::path(SPEEDVANE_DATA_DIR) / name,
                                       m_folder / name);
        }
        MainWindow::register_classes(GetModuleHandleW(nullptr));
    }

    void TearDown() override {
        m_window.reset();
        std::error_code error;
        std::filesystem::remove_all(m_folder, error);
    }

    MainWindow& open() {
        m_window =
            std::make_unique<MainWindow>(GetModuleHandleW(nullptr), ProgramFolders(m_folder));
        m_window->open(SW_SHOWNOACTIVATE, {});
        pump();
        return *m_window;
    }

    // Handles the window's messages until the condition holds or five seconds have passed.
    template <typename Condition>
    bool pump_until(Condition condition) {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
        while (!condition()) {
            if (std::chrono::steady_clock::now() > deadline) {
                return false;
            }
            pump();
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
        return true;
    }

    static void pump() {
        MSG message{};
        while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE) != 0) {
            TranslateMessage(&message);
            DispatchMessageW(&message);
        }
    }

    HWND control(int id) const { return GetDlgItem(m_window->handle(), id); }

    // The control's place in the window's client area, in pixels.
    RECT place_of(int id) const {
        RECT place{};
        GetWindowRect(control(id), &place);
        MapWindowPoints(HWND_DESKTOP, m_window->handle(), reinterpret_cast<POINT*>(&place), 2);
        return place;
    }

    std::filesystem::path m_folder;
    std::unique_ptr<MainWindow> m_window;
};

TEST_F(WindowTest, FixedSizeWindowWithTheControlsAtTheirPlacesInTwips) {
    const MainWindow& window = open();
    const UINT dpi = GetDpiForWindow(window.handle());
    const auto style = static_cast<DWORD>(GetWindowLongPtrW(window.handle(), GWL_STYLE));
    EXPECT_EQ(style & (WS_THICKFRAME | WS_MINIMIZEBOX | WS_MAXIMIZEBOX), 0u);
    EXPECT_EQ(style & (WS_CAPTION | WS_SYSMENU), static_cast<DWORD>(WS_CAPTION | WS_SYSMENU));
    EXPECT_EQ(window_text(window.handle()), L"Speedvane");

    RECT client{};
    GetClientRect(window.handle(), &client);
    EXPECT_EQ(client.right, twips(9720, dpi));
    EXPECT_EQ(client.bottom, twips(3180, dpi));

    struct Expected {
        int id;
        int left, top, width, height;  // twips, in the window's client area
    };
    for (const Expected& expected :
         {Expected{IDC_FRAME1, 60, 60, 4815, 3075}, Expected{IDC_GRID, 180, 300, 4635, 2715},
          Expected{IDC_FRAME2, 4980, 60, 4695, 3075}, Expected{IDC_TEXT1, 5100, 300, 4455, 2655}}) {
        const RECT place = place_of(expected.id);
        EXPECT_EQ(place.left, twips(expected.left, dpi)) << expected.id;
        EXPECT_EQ(place.top, twips(expected.top, dpi)) << expected.id;
        EXPECT_EQ(place.right - place.left, twips(expected.width, dpi)) << expected.id;
        EXPECT_EQ(place.bottom - place.top, twips(expected.height, dpi)) << expected.id;
    }
    EXPECT_EQ(window_text(control(IDC_FRAME1)), L"Alert Distance / Time Settings");
    EXPECT_EQ(window_text(control(IDC_FRAME2)), L"Status");
}

TEST_F(WindowTest, MovedToADenserMonitorTheWindowIsLaidOutAgain) {
    const MainWindow& window = open();
    // What Windows sends when the window moves to a monitor of 144 dots per inch: the new
    // density, and a place for the window.
    RECT suggested{10, 10, 1000, 400};
    SendMessageW(window.handle(), WM_DPICHANGED, MAKEWPARAM(144, 144),
                 reinterpret_cast<LPARAM>(&suggested));
    pump();
    RECT client{};
    GetClientRect(window.handle(), &client);
    EXPECT_EQ(client.right, twips(9720, 144));
    EXPECT_EQ(client.bottom, twips(3180, 144));
    const RECT grid = place_of(IDC_GRID);
    EXPECT_EQ(grid.left, twips(180, 144));
    EXPECT_EQ(grid.right - grid.left, twips(4635, 144));
    const RECT status = place_of(IDC_TEXT1);
    EXPECT_EQ(status.top, twips(300, 144));
    EXPECT_EQ(status.bottom - status.top, twips(2655, 144));
    // The grid's font follows: 8.25 points are 17 pixels at 144 dots per inch.
    const auto font = reinterpret_cast<HFONT>(SendMessageW(control(IDC_GRID), WM_GETFONT, 0, 0));
    LOGFONTW described{};
    ASSERT_NE(GetObjectW(font, sizeof(described), &described), 0);
    EXPECT_EQ(described.lfHeight, -MulDiv(825, 144, 7200));
}

// The text of the tooltip the grid's tooltip window shows over the grid; empty when none.
std::wstring grid_tooltip(HWND grid) {
    struct Search {
        HWND grid;
        std::wstring text;
    } search{grid, {}};
    EnumThreadWindows(
        GetCurrentThreadId(),
        [](HWND window, LPARAM context) -> BOOL {
            auto& wanted = *reinterpret_cast<Search*>(context);
            wchar_t class_name[64] = {};
            GetClassNameW(window, class_name, 64);
            if (std::wstring(class_name) != TOOLTIPS_CLASSW) {
                return TRUE;
            }
            wchar_t text[256] = {};
            TOOLINFOW tool{};
            tool.cbSize = sizeof(tool);
            tool.lpszText = text;
            for (int i = 0;
                 SendMessageW(window, TTM_ENUMTOOLSW, i, reinterpret_cast<LPARAM>(&tool)); ++i) {
                if (tool.uId == reinterpret_cast<UINT_PTR>(wanted.grid)) {
                    wanted.text = text;
                    return FALSE;
                }
            }
            return TRUE;
        },
        reinterpret_cast<LPARAM>(&search));
    return search.text;
}

TEST_F(WindowTest, GridCarriesItsTooltip) {
    open();
    EXPECT_EQ(grid_tooltip(control(IDC_GRID)), L"Alter distance / time for each speed");
}

TEST_F(WindowTest, MenusWithAccessKeysShortcutsSeparatorsAndTheSettingsCheckMarks) {
    write_bytes(m_folder / "settings.ini", "units=kph\r\nalways=True\r\n");
    const MainWindow& window = open();
    const HMENU bar = GetMenu(window.handle());
    ASSERT_NE(bar, nullptr);
    const auto item_text = [](HMENU menu, UINT position) {
        wchar_t text[128] = {};
        GetMenuStringW(menu, position, text, 128, MF_BYPOSITION);
        return std::wstring(text);
    };
    const std::vector<std::wstring> titles = {L"&File", L"&Units", L"&Alert Type", L"A&bout"};
    ASSERT_EQ(GetMenuItemCount(bar), static_cast<int>(titles.size()));
    for (UINT i = 0; i < titles.size(); ++i) {
        EXPECT_EQ(item_text(bar, i), titles[i]);
    }
    const HMENU file = GetSubMenu(bar, 0);
    const std::vector<std::wstring> file_items = {L"&Select and Convert Files\tCtrl+O",
                                                  L"",
                                                  L"Save &Values\tCtrl+S",
                                                  L"Also Write &GPI",
                                                  L"Also Send to GPS &Unit",
                                                  L"",
                                                  L"E&xit\tCtrl+Q"};
    ASSERT_EQ(GetMenuItemCount(file), static_cast<int>(file_items.size()));
    for (UINT i = 0; i < file_items.size(); ++i) {
        EXPECT_EQ(item_text(file, i), file_items[i]) << i;
        const bool separator = (GetMenuState(file, i, MF_BYPOSITION) & MF_SEPARATOR) != 0;
        EXPECT_EQ(separator, file_items[i].empty()) << i;
    }
    const auto checked = [bar](UINT id) {
        return (GetMenuState(bar, id, MF_BYCOMMAND) & MF_CHECKED) != 0;
    };
    EXPECT_FALSE(checked(IDM_MPH));
    EXPECT_TRUE(checked(IDM_KPH));
    EXPECT_FALSE(checked(IDM_ALERT_STANDARD));
    EXPECT_TRUE(checked(IDM_ALERT_ALWAYS));
    EXPECT_FALSE(checked(IDM_ALSO_GPI));
    EXPECT_FALSE(checked(IDM_ALSO_SEND));

    // Choosing a menu item goes to the model, which sets the marks.
    SendMessageW(window.handle(), WM_COMMAND, MAKEWPARAM(IDM_ALERT_STANDARD, 0), 0);
    SendMessageW(window.handle(), WM_COMMAND, MAKEWPARAM(IDM_ALSO_GPI, 0), 0);
    EXPECT_TRUE(checked(IDM_ALERT_STANDARD));
    EXPECT_FALSE(checked(IDM_ALERT_ALWAYS));
    EXPECT_TRUE(checked(IDM_ALSO_GPI));
    EXPECT_TRUE(window.model().settings().menu_also_gpi);
    // Sending needs the GPI file: taking Also Write GPI off takes Also Send off too.
    SendMessageW(window.handle(), WM_COMMAND, MAKEWPARAM(IDM_ALSO_SEND, 0), 0);
    EXPECT_TRUE(checked(IDM_ALSO_SEND));
    SendMessageW(window.handle(), WM_COMMAND, MAKEWPARAM(IDM_ALSO_GPI, 0), 0);
    EXPECT_FALSE(checked(IDM_ALSO_GPI));
    EXPECT_FALSE(checked(IDM_ALSO_SEND));
}

TEST_F(WindowTest, StatusBoxIsReadOnlyAndShowsTheStartUpLines) {
    open();
    const HWND box = control(IDC_TEXT1);
    const auto style = static_cast<DWORD>(GetWindowLongPtrW(box, GWL_STYLE));
    EXPECT_NE(style & ES_READONLY, 0u);
    EXPECT_NE(style & ES_MULTILINE, 0u);
    EXPECT_NE(style & WS_VSCROLL, 0u);
    EXPECT_EQ(window_text(box), L"Speedvane - written by the Speedvane developers\r\n\r\n");
    // The caret after the last character.
    DWORD start = 0;
    DWORD end = 0;
    SendMessageW(box, EM_GETSEL, reinterpret_cast<WPARAM>(&start), reinterpret_cast<LPARAM>(&end));
    EXPECT_EQ(start, static_cast<DWORD>(GetWindowTextLengthW(box)));
    EXPECT_EQ(end, start);
    // Typing changes nothing.
    SendMessageW(box, WM_CHAR, L'x', 0);
    EXPECT_EQ(window_text(box), L"Speedvane - written by the Speedvane developers\r\n\r\n");
}

TEST_F(WindowTest, KeysTypedIntoTheGridEditTheCurrentCell) {
    const MainWindow& window = open();
    const HWND grid = control(IDC_GRID);
    // The current cell starts on the first row's type: a digit there changes nothing.
    SendMessageW(grid, WM_CHAR, L'7', 0);
    EXPECT_FALSE(window.model().unsaved_edits());
    EXPECT_EQ(window.model().table().cell(1, AlertColumn::Type), "Fixed");
    SendMessageW(grid, WM_KEYDOWN, VK_RIGHT, 0);
    SendMessageW(grid, WM_KEYDOWN, VK_RIGHT, 0);
    SendMessageW(grid, WM_CHAR, L'5', 0);
    // The 5 mph row: 1105 ft, and the time recalculated from it.
    EXPECT_EQ(window.model().table().cell(1, AlertColumn::Distance), "1105");
    EXPECT_EQ(window.model().table().cell(1, AlertColumn::Time), "151");
    EXPECT_TRUE(window.model().unsaved_edits());
    SendMessageW(grid, WM_CHAR, VK_BACK, 0);
    EXPECT_EQ(window.model().table().cell(1, AlertColumn::Distance), "110");
    EXPECT_EQ(window.model().table().cell(1, AlertColumn::Time), "15");
    // Down to the next row, right to the time: 9 s more at 10 mph.
    SendMessageW(grid, WM_KEYDOWN, VK_DOWN, 0);
    SendMessageW(grid, WM_KEYDOWN, VK_RIGHT, 0);
    SendMessageW(grid, WM_CHAR, L'9', 0);
    EXPECT_EQ(window.model().table().cell(2, AlertColumn::Time), "159");
    EXPECT_EQ(window.model().table().cell(2, AlertColumn::Distance), "2332");
}

TEST_F(WindowTest, TabMovesTheFocusFromTheGridToTheStatusBox) {
    MainWindow& window = open();
    SetForegroundWindow(window.handle());
    SetFocus(control(IDC_GRID));
    ASSERT_EQ(GetFocus(), control(IDC_GRID));
    // The window's own loop, as in a turn of a run: the dialog keys come before the grid.
    PostMessageW(control(IDC_GRID), WM_KEYDOWN, VK_TAB, 0);
    static_cast<WindowView&>(window).handle_pending_events();
    EXPECT_EQ(GetFocus(), control(IDC_TEXT1));
    EXPECT_FALSE(window.model().unsaved_edits());
}

// A drop as the shell makes it: a DROPFILES block followed by the wide names, each ended by a
// NUL, and an empty name at the end.
HDROP drop_of(const std::vector<std::filesystem::path>& files) {
    std::wstring names;
    for (const auto& file : files) {
        names += file.wstring() + L'\0';
    }
    names += L'\0';
    const std::size_t size = sizeof(DROPFILES) + names.size() * sizeof(wchar_t);
    const HGLOBAL memory = GlobalAlloc(GHND, size);
    auto* drop = static_cast<DROPFILES*>(GlobalLock(memory));
    drop->pFiles = sizeof(DROPFILES);
    drop->fWide = TRUE;
    std::memcpy(reinterpret_cast<char*>(drop) + sizeof(DROPFILES), names.data(),
                names.size() * sizeof(wchar_t));
    GlobalUnlock(memory);
    return static_cast<HDROP>(memory);
}

TEST_F(WindowTest, DroppedListsAreConvertedInTheirOrder) {
    const MainWindow& window = open();
    const std::string list = ";fixed\r\n-1.5,51.5,Camera@30,High Street\r\n-1.6,51.6,Camera\r\n";
    write_bytes(m_folder / "Fixed.csv", list);
    write_bytes(m_folder / "Mobile.csv", list);
    PostMessageW(
        window.handle(), WM_DROPFILES,
        reinterpret_cast<WPARAM>(drop_of({m_folder / "Mobile.csv", m_folder / "Fixed.csv"})), 0);
    ASSERT_TRUE(pump_until([&] { return std::filesystem::exists(m_folder / "Fixed.csv.old"); }));
    EXPECT_TRUE(std::filesystem::exists(m_folder / "Mobile.gpx"));
    EXPECT_NE(read_bytes(m_folder / "Fixed.gpx").find("<Proximity>"), std::string::npos);
    const std::string status = to_utf8(window_text(control(IDC_TEXT1)));
    const std::size_t mobile = status.find("Converted 'Mobile.csv' - 3 Items");
    const std::size_t fixed = status.find("Converted 'Fixed.csv' - 3 Items");
    ASSERT_NE(mobile, std::string::npos) << status;
    ASSERT_NE(fixed, std::string::npos) << status;
    EXPECT_LT(mobile, fixed);
    EXPECT_NE(status.find("Converting 2 files ..."), std::string::npos);
    EXPECT_FALSE(window.model().run_under_way());
}

TEST_F(WindowTest, DropWithAFolderInItIsRefusedWhole) {
    const MainWindow& window = open();
    write_bytes(m_folder / "Fixed.csv", "-1.5,51.5,Camera@30\r\n");
    std::filesystem::create_directories(m_folder / "lists");
    const std::wstring before = window_text(control(IDC_TEXT1));
    PostMessageW(window.handle(), WM_DROPFILES,
                 reinterpret_cast<WPARAM>(drop_of({m_folder / "Fixed.csv", m_folder / "lists"})),
                 0);
    pump();
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    pump();
    EXPECT_FALSE(std::filesystem::exists(m_folder / "Fixed.gpx"));
    EXPECT_EQ(window_text(control(IDC_TEXT1)), before);
    EXPECT_FALSE(window.model().run_under_way());
}

// A dropped name with a lone surrogate (Windows allows one, Unicode does not) refuses the drop:
// read as UTF-8 text it would be the name written with U+FFFD in its place, another file.
TEST_F(WindowTest, DropOfANameWithALoneSurrogateIsRefused) {
    const MainWindow& window = open();
    write_bytes(m_folder / L"caf\uFFFD.csv", "-1.5,51.5,Camera@30\r\n");
    const std::wstring before = window_text(control(IDC_TEXT1));
    PostMessageW(window.handle(), WM_DROPFILES,
                 reinterpret_cast<WPARAM>(drop_of({m_folder / std::wstring(L"caf\xD800.csv")})), 0);
    pump();
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    pump();
    EXPECT_FALSE(std::filesystem::exists(m_folder / L"caf\uFFFD.csv.old"));
    EXPECT_FALSE(std::filesystem::exists(m_folder / L"caf\uFFFD.gpx"));
    EXPECT_EQ(window_text(control(IDC_TEXT1)), before);
    EXPECT_FALSE(window.model().run_under_way());
}

// What a timer saw of the window while a run was under way: the window handles its events
// between the lines of a long list.
struct DuringRun {
    HWND window = nullptr;
    const MainWindowModel* model = nullptr;
    int ticks = 0;
    bool grid_enabled = true;
    bool select_enabled = true;
    bool units_enabled = true;
    bool save_enabled = false;
    bool close_asked = false;
    // The end of the desktop session, asked for in the middle of the run, was refused.
    bool session_end_refused = false;
    // Ticks after the close was asked for, with the status line that says it waits.
    int ticks_after_close = 0;
    bool close_held_line = false;
};
DuringRun* g_during_run = nullptr;

void CALLBACK look_during_run(HWND, UINT, UINT_PTR, DWORD) {
    DuringRun& seen = *g_during_run;
    if (!seen.model->run_under_way()) {
        return;
    }
    ++seen.ticks;
    const HMENU menu = GetMenu(seen.window);
    const auto enabled = [menu](UINT id) {
        return (GetMenuState(menu, id, MF_BYCOMMAND) & (MF_GRAYED | MF_DISABLED)) == 0;
    };
    seen.grid_enabled = IsWindowEnabled(GetDlgItem(seen.window, IDC_GRID)) != FALSE;
    seen.select_enabled = enabled(IDM_SELECT_CONVERT);
    seen.units_enabled = enabled(IDM_MPH) || enabled(IDM_KPH);
    seen.save_enabled = enabled(IDM_SAVE_VALUES);
    if (seen.close_asked) {
        ++seen.ticks_after_close;
        const std::wstring status = window_text(GetDlgItem(seen.window, IDC_TEXT1));
        seen.close_held_line =
            status.find(L"The window will close when the conversion has finished.") !=
            std::wstring::npos;
    } else {
        seen.session_end_refused = SendMessageW(seen.window, WM_QUERYENDSESSION, 0, 0) == FALSE;
        SendMessageW(seen.window, WM_ENDSESSION, FALSE, 0);  // the session goes on
        // The close box in the middle of the run.
        seen.close_asked = true;
        PostMessageW(seen.window, WM_CLOSE, 0, 0);
    }
}

// Between runs the end of the desktop session goes ahead, and the settings of the session are
// written before the system ends the program.
TEST_F(WindowTest, TheSessionsEndWritesTheSettings) {
    MainWindow& window = open();
    SendMessageW(window.handle(), WM_COMMAND, IDM_KPH, 0);
    pump();
    EXPECT_NE(SendMessageW(window.handle(), WM_QUERYENDSESSION, 0, 0), FALSE);
    SendMessageW(window.handle(), WM_ENDSESSION, TRUE, 0);
    EXPECT_EQ(read_bytes(m_folder / "settings.ini"), "units=kph\r\nalways=False\r\n");
}

TEST_F(WindowTest, StaysLiveDuringALongRunAndClosesWhenItHasEnded) {
    MainWindow& window = open();
    {
        // One point and twenty million comment lines: a second or two of converting.
        std::ofstream list(m_folder / "Long.csv", std::ios::binary);
        list << "-1.5,51.5,Camera@30,High Street\r\n";
        std::string lines;
        for (std::size_t i = 0; i < 100000; ++i) {
            lines += ";\r\n";
        }
        for (int i = 0; i < 200; ++i) {
            list << lines;
        }
    }
    DuringRun seen;
    seen.window = window.handle();
    seen.model = &window.model();
    g_during_run = &seen;
    const UINT_PTR timer = SetTimer(nullptr, 0, 20, &look_during_run);
    PostMessageW(window.handle(), WM_DROPFILES,
                 reinterpret_cast<WPARAM>(drop_of({m_folder / "Long.csv"})), 0);
    const bool closed = pump_until([&] { return IsWindow(seen.window) == FALSE; });
    KillTimer(nullptr, timer);
    g_during_run = nullptr;
    ASSERT_GT(seen.ticks, 0) << "no timer message was handled during the run";
    EXPECT_FALSE(seen.grid_enabled);
    EXPECT_FALSE(seen.select_enabled);
    EXPECT_FALSE(seen.units_enabled);
    EXPECT_TRUE(seen.save_enabled);
    EXPECT_TRUE(seen.session_end_refused);
    // The close asked for during the run waited for its end.
    EXPECT_GT(seen.ticks_after_close, 0);
    EXPECT_TRUE(seen.close_held_line);
    EXPECT_TRUE(closed);
    EXPECT_TRUE(std::filesystem::exists(m_folder / "Long.csv.old"));
    EXPECT_NE(read_bytes(m_folder / "Long.gpx").find("<Proximity>"), std::string::npos);
    EXPECT_EQ(read_bytes(m_folder / "settings.ini"), "units=mph\r\nalways=False\r\n");
}

}  // namespace
}  // namespace speedvane::win32
