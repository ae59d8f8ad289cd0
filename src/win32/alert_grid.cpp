#include "win32/alert_grid.h"

#include <commctrl.h>
#include <windowsx.h>

#include <algorithm>
#include <string>

#include "win32/twips.h"
#include "win32/wide_text.h"
#include "window/grid_columns.h"

namespace speedvane::win32 {

namespace {

constexpr int kRowHeightTwips = 240;
// Room between a cell's text and its left edge, and around a title, in pixels at 96 dpi.
constexpr int kCellPadding = 3;
constexpr int kTitlePadding = 4;
constexpr int kFocusBandWidth = 2;
// MSFlexGrid's own grid line colour (&H00C0C0C0).
constexpr COLORREF kGridLineColour = RGB(192, 192, 192);

int scaled(int pixels_at_96_dpi, UINT dpi) {
    return MulDiv(pixels_at_96_dpi, static_cast<int>(dpi), USER_DEFAULT_SCREEN_DPI);
}

COLORREF halfway(COLORREF from, COLORREF to) {
    return RGB((GetRValue(from) + GetRValue(to)) / 2, (GetGValue(from) + GetGValue(to)) / 2,
               (GetBValue(from) + GetBValue(to)) / 2);
}

void fill(HDC dc, const RECT& area, COLORREF colour) {
    SetBkColor(dc, colour);
    ExtTextOutW(dc, 0, 0, ETO_OPAQUE, &area, nullptr, 0, nullptr);
}

int text_width(HDC dc, const std::wstring& text) {
    SIZE size{};
    GetTextExtentPoint32W(dc, text.c_str(), static_cast<int>(text.size()), &size);
    return size.cx;
}

}  // namespace

void AlertGrid::register_class(HINSTANCE instance) {
    WNDCLASSEXW window_class{};
    window_class.cbSize = sizeof(window_class);
    window_class.style = CS_HREDRAW | CS_VREDRAW;
    window_class.lpfnWndProc = &AlertGrid::window_procedure;
    window_class.hInstance = instance;
    window_class.hCursor = LoadCursorW(nullptr, IDC_ARROW);
    window_class.lpszClassName = kClassName;
    RegisterClassExW(&window_class);
}

AlertGrid* AlertGrid::create(HWND parent, int id, const AlertTable& table, const wchar_t* tooltip) {
    auto* grid = new AlertGrid(table);
    const auto instance = reinterpret_cast<HINSTANCE>(GetWindowLongPtrW(parent, GWLP_HINSTANCE));
    // The window owns the object from here on: WM_NCDESTROY deletes it.
    const HWND window = CreateWindowExW(
        WS_EX_CLIENTEDGE, kClassName, L"",
        WS_CHILD | WS_VISIBLE | WS_TABSTOP | WS_VSCROLL | WS_CLIPSIBLINGS, 0, 0, 0, 0, parent,
        reinterpret_cast<HMENU>(static_cast<INT_PTR>(id)), instance, grid);
    if (window == nullptr) {
        delete grid;
        return nullptr;
    }
    grid->m_tooltip =
        CreateWindowExW(WS_EX_TOPMOST, TOOLTIPS_CLASSW, nullptr,
                        WS_POPUP | TTS_ALWAYSTIP | TTS_NOPREFIX, CW_USEDEFAULT, CW_USEDEFAULT,
                        CW_USEDEFAULT, CW_USEDEFAULT, window, nullptr, instance, nullptr);
    TOOLINFOW tool{};
    tool.cbSize = sizeof(tool);
    tool.uFlags = TTF_IDISHWND | TTF_SUBCLASS;
    tool.hwnd = parent;
    tool.uId = reinterpret_cast<UINT_PTR>(window);
    tool.lpszText = const_cast<wchar_t*>(tooltip);
    SendMessageW(grid->m_tooltip, TTM_ADDTOOLW, 0, reinterpret_cast<LPARAM>(&tool));
    return grid;
}

LRESULT CALLBACK AlertGrid::window_procedure(HWND window, UINT message, WPARAM wparam,
                                             LPARAM lparam) {
    if (message == WM_NCCREATE) {
        auto* grid =
            static_cast<AlertGrid*>(reinterpret_cast<CREATESTRUCTW*>(lparam)->lpCreateParams);
        grid->m_window = window;
        SetWindowLongPtrW(window, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(grid));
    }
    auto* grid = reinterpret_cast<AlertGrid*>(GetWindowLongPtrW(window, GWLP_USERDATA));
    if (grid == nullptr) {
        return DefWindowProcW(window, message, wparam, lparam);
    }
    if (message == WM_NCDESTROY) {
        SetWindowLongPtrW(window, GWLP_USERDATA, 0);
        delete grid;
        return DefWindowProcW(window, message, wparam, lparam);
    }
    return grid->handle(message, wparam, lparam);
}

LRESULT AlertGrid::handle(UINT message, WPARAM wparam, LPARAM lparam) {
    switch (message) {
        case WM_PAINT: {
            PAINTSTRUCT ps;
            const HDC dc = BeginPaint(m_window, &ps);
            paint(dc);
            EndPaint(m_window, &ps);
            return 0;
        }
        case WM_ERASEBKGND:
            return 1;
        case WM_SIZE:
            fit_columns();
            update_scroll_bars();
            InvalidateRect(m_window, nullptr, FALSE);
            return 0;
        case WM_GETDLGCODE: {
            // Characters and cursor keys are the grid's; Tab moves on to the next control.
            // Enter and Escape type a character too, as they do in the Qt grid.
            LRESULT code = DLGC_WANTARROWS | DLGC_WANTCHARS;
            const auto* msg = reinterpret_cast<const MSG*>(lparam);
            if (msg != nullptr && msg->message == WM_KEYDOWN &&
                (msg->wParam == VK_RETURN || msg->wParam == VK_ESCAPE)) {
                code |= DLGC_WANTMESSAGE;
            }
            return code;
        }
        case WM_KEYDOWN:
            key_down(wparam);
            return 0;
        case WM_CHAR:
            character(static_cast<wchar_t>(wparam));
            return 0;
        case WM_LBUTTONDOWN:
            SetFocus(m_window);
            click(GET_X_LPARAM(lparam), GET_Y_LPARAM(lparam));
            return 0;
        case WM_MOUSEWHEEL: {
            UINT lines = 3;
            SystemParametersInfoW(SPI_GETWHEELSCROLLLINES, 0, &lines, 0);
            const int notches = GET_WHEEL_DELTA_WPARAM(wparam) / WHEEL_DELTA;
            scroll_vertically(SB_THUMBPOSITION,
                              static_cast<int>(m_top_row) - 1 - notches * static_cast<int>(lines));
            return 0;
        }
        case WM_VSCROLL:
            scroll_vertically(LOWORD(wparam));
            return 0;
        case WM_HSCROLL:
            scroll_horizontally(LOWORD(wparam));
            return 0;
        case WM_SETFOCUS:
            m_focused = true;
            InvalidateRect(m_window, nullptr, FALSE);
            return 0;
        case WM_KILLFOCUS:
            m_focused = false;
            InvalidateRect(m_window, nullptr, FALSE);
            return 0;
        case WM_ENABLE:
            InvalidateRect(m_window, nullptr, FALSE);
            return 0;
        case WM_SETFONT:
            set_font(reinterpret_cast<HFONT>(wparam), m_dpi);
            return 0;
        case WM_GETFONT:
            return reinterpret_cast<LRESULT>(m_font);
        default:
            return DefWindowProcW(m_window, message, wparam, lparam);
    }
}

void AlertGrid::set_font(HFONT font, UINT dpi) {
    m_font = font;
    m_dpi = dpi;
    const HDC dc = GetDC(m_window);
    const HGDIOBJ old = SelectObject(dc, m_font);
    TEXTMETRICW metrics{};
    GetTextMetricsW(dc, &metrics);
    SelectObject(dc, old);
    ReleaseDC(m_window, dc);
    m_row_height = std::max(twips(kRowHeightTwips, dpi), static_cast<int>(metrics.tmHeight) + 3);
    fit_columns();
    update_scroll_bars();
    InvalidateRect(m_window, nullptr, FALSE);
}

void AlertGrid::table_reloaded() {
    m_current_row = data_rows() > 0 ? 1 : 0;
    m_current_column = AlertColumn::Type;
    m_top_row = 1;
    m_left = 0;
    fit_columns();
    update_scroll_bars();
    InvalidateRect(m_window, nullptr, FALSE);
}

void AlertGrid::cells_changed() {
    InvalidateRect(m_window, nullptr, FALSE);
}

void AlertGrid::fit_columns() {
    // What each column's widest text (title or cell) needs, in the grid's font, and the
    // widths the Qt grid takes from the same rule.
    const HDC dc = GetDC(m_window);
    const HGDIOBJ old = SelectObject(dc, m_font);
    std::array<int, kAlertColumnCount> needed{};
    for (std::size_t column = 0; column < kAlertColumnCount; ++column) {
        const auto at = static_cast<AlertColumn>(column);
        int width = text_width(dc, to_wide(m_table.cell(0, at))) + 2 * scaled(kTitlePadding, m_dpi);
        for (std::size_t row = 1; row < m_table.row_count(); ++row) {
            width = std::max(width, text_width(dc, to_wide(m_table.cell(row, at))) +
                                        2 * scaled(kCellPadding, m_dpi));
        }
        needed[column] = width + 1;  // the grid line
    }
    SelectObject(dc, old);
    ReleaseDC(m_window, dc);
    RECT client{};
    GetClientRect(m_window, &client);
    m_widths = fitted_column_widths(needed, client.right - client.left);
}

int AlertGrid::rows_in_view() const {
    RECT client{};
    GetClientRect(m_window, &client);
    return std::max(1,
                    static_cast<int>(client.bottom - client.top - header_height()) / row_height());
}

void AlertGrid::update_scroll_bars() {
    // The vertical bar is always there, so the room for the columns is the same for every
    // table; the horizontal one only when the columns are wider than the grid.
    SCROLLINFO vertical{};
    vertical.cbSize = sizeof(vertical);
    vertical.fMask = SIF_RANGE | SIF_PAGE | SIF_POS | SIF_DISABLENOSCROLL;
    vertical.nMin = 0;
    vertical.nMax = std::max(0, static_cast<int>(data_rows()) - 1);
    vertical.nPage = static_cast<UINT>(rows_in_view());
    vertical.nPos = static_cast<int>(m_top_row) - 1;
    SetScrollInfo(m_window, SB_VERT, &vertical, TRUE);

    int total = 0;
    for (const int width : m_widths) {
        total += width;
    }
    RECT client{};
    GetClientRect(m_window, &client);
    SCROLLINFO horizontal{};
    horizontal.cbSize = sizeof(horizontal);
    horizontal.fMask = SIF_RANGE | SIF_PAGE | SIF_POS;
    horizontal.nMin = 0;
    horizontal.nMax = total - 1;
    horizontal.nPage = static_cast<UINT>(std::max(0L, client.right - client.left));
    m_left = std::clamp(m_left, 0, std::max(0, total - static_cast<int>(horizontal.nPage)));
    horizontal.nPos = m_left;
    SetScrollInfo(m_window, SB_HORZ, &horizontal, TRUE);
}

RECT AlertGrid::cell_rect(std::size_t row, std::size_t column) const {
    int left = -m_left;
    for (std::size_t c = 0; c < column; ++c) {
        left += m_widths[c];
    }
    RECT cell{};
    cell.left = left;
    cell.right = left + m_widths[column];
    if (row == 0) {
        cell.top = 0;
    } else {
        cell.top =
            header_height() + (static_cast<int>(row) - static_cast<int>(m_top_row)) * row_height();
    }
    cell.bottom = cell.top + row_height();
    return cell;
}

void AlertGrid::paint(HDC target) {
    RECT client{};
    GetClientRect(m_window, &client);
    // Drawn off the screen first (double buffering), so that a redraw never flickers.
    const HDC dc = CreateCompatibleDC(target);
    const HBITMAP bitmap = CreateCompatibleBitmap(target, client.right, client.bottom);
    const HGDIOBJ old_bitmap = SelectObject(dc, bitmap);
    const HGDIOBJ old_font = SelectObject(dc, m_font);
    SetBkMode(dc, TRANSPARENT);

    const bool enabled = IsWindowEnabled(m_window) != FALSE;
    const COLORREF cell_background = GetSysColor(COLOR_INFOBK);
    const COLORREF cell_text = enabled ? GetSysColor(COLOR_INFOTEXT)
                                       : halfway(GetSysColor(COLOR_INFOTEXT), cell_background);
    fill(dc, client, GetSysColor(COLOR_WINDOW));

    const HPEN grid_pen = CreatePen(PS_SOLID, 1, kGridLineColour);
    const HGDIOBJ old_pen = SelectObject(dc, grid_pen);
    const int padding = scaled(kCellPadding, m_dpi);
    const auto last_visible =
        std::min(data_rows(), m_top_row + static_cast<std::size_t>(rows_in_view()));
    for (std::size_t column = 0; column < kAlertColumnCount; ++column) {
        const auto at = static_cast<AlertColumn>(column);
        for (std::size_t row = m_top_row; row <= last_visible; ++row) {
            RECT cell = cell_rect(row, column);
            const bool current = row == m_current_row && at == m_current_column;
            COLORREF background = cell_background;
            COLORREF text = cell_text;
            if (current) {
                background = GetSysColor(m_focused ? COLOR_HIGHLIGHT : COLOR_BTNFACE);
                text = enabled ? GetSysColor(m_focused ? COLOR_HIGHLIGHTTEXT : COLOR_BTNTEXT)
                               : GetSysColor(COLOR_GRAYTEXT);
            }
            RECT inside = cell;
            inside.right -= 1;
            inside.bottom -= 1;
            fill(dc, inside, background);
            SetBkMode(dc, TRANSPARENT);
            SetTextColor(dc, text);
            RECT text_area = inside;
            text_area.left += padding;
            const std::wstring shown = to_wide(m_table.cell(row, at));
            DrawTextW(dc, shown.c_str(), static_cast<int>(shown.size()), &text_area,
                      DT_LEFT | DT_VCENTER | DT_SINGLELINE | DT_NOPREFIX | DT_END_ELLIPSIS);
            MoveToEx(dc, cell.left, cell.bottom - 1, nullptr);
            LineTo(dc, cell.right - 1, cell.bottom - 1);
            LineTo(dc, cell.right - 1, cell.top - 1);
        }
        // The fixed title row, in the colours of a button face.
        RECT title = cell_rect(0, column);
        fill(dc, title, GetSysColor(COLOR_BTNFACE));
        DrawEdge(dc, &title, BDR_RAISEDINNER, BF_RECT);
        SetBkMode(dc, TRANSPARENT);
        SetTextColor(dc, GetSysColor(enabled ? COLOR_BTNTEXT : COLOR_GRAYTEXT));
        const std::wstring caption = to_wide(m_table.cell(0, at));
        DrawTextW(dc, caption.c_str(), static_cast<int>(caption.size()), &title,
                  DT_CENTER | DT_VCENTER | DT_SINGLELINE | DT_NOPREFIX | DT_END_ELLIPSIS);
    }
    SelectObject(dc, old_pen);
    DeleteObject(grid_pen);

    if (m_focused) {
        const HBRUSH band = GetSysColorBrush(COLOR_HIGHLIGHT);
        const int width = scaled(kFocusBandWidth, m_dpi);
        RECT inside = client;
        for (int i = 0; i < width; ++i) {
            FrameRect(dc, &inside, band);
            InflateRect(&inside, -1, -1);
        }
    }

    BitBlt(target, 0, 0, client.right, client.bottom, dc, 0, 0, SRCCOPY);
    SelectObject(dc, old_font);
    SelectObject(dc, old_bitmap);
    DeleteObject(bitmap);
    DeleteDC(dc);
}

void AlertGrid::key_down(WPARAM key) {
    if (data_rows() == 0) {
        return;
    }
    const bool control = GetKeyState(VK_CONTROL) < 0;
    const auto page = static_cast<std::size_t>(std::max(1, rows_in_view() - 1));
    std::size_t row = m_current_row == 0 ? 1 : m_current_row;
    auto column = static_cast<std::size_t>(m_current_column);
    switch (key) {
        case VK_UP:
            row = row > 1 ? row - 1 : 1;
            break;
        case VK_DOWN:
            row = std::min(row + 1, data_rows());
            break;
        case VK_LEFT:
            column = column > 0 ? column - 1 : 0;
            break;
        case VK_RIGHT:
            column = std::min(column + 1, kAlertColumnCount - 1);
            break;
        case VK_HOME:
            column = 0;
            if (control) {
                row = 1;
            }
            break;
        case VK_END:
            column = kAlertColumnCount - 1;
            if (control) {
                row = data_rows();
            }
            break;
        case VK_PRIOR:
            row = row > page ? row - page : 1;
            break;
        case VK_NEXT:
            row = std::min(row + page, data_rows());
            break;
        default:
            return;
    }
    move_current(row, static_cast<AlertColumn>(column));
}

void AlertGrid::character(wchar_t code) {
    // Tab belongs to the focus chain, never to the table.
    if (code == L'\t') {
        return;
    }
    if (m_key_handler) {
        m_key_handler(m_current_row, m_current_column, static_cast<char16_t>(code));
    }
}

void AlertGrid::click(int x, int y) {
    if (y < header_height() || data_rows() == 0) {
        return;
    }
    const std::size_t row =
        m_top_row + static_cast<std::size_t>((y - header_height()) / row_height());
    if (row > data_rows()) {
        return;
    }
    int left = -m_left;
    for (std::size_t column = 0; column < kAlertColumnCount; ++column) {
        if (x >= left && x < left + m_widths[column]) {
            move_current(row, static_cast<AlertColumn>(column));
            return;
        }
        left += m_widths[column];
    }
}

void AlertGrid::move_current(std::size_t row, AlertColumn column) {
    m_current_row = row;
    m_current_column = column;
    ensure_current_visible();
    InvalidateRect(m_window, nullptr, FALSE);
}

void AlertGrid::ensure_current_visible() {
    if (m_current_row == 0) {
        return;
    }
    const auto in_view = static_cast<std::size_t>(rows_in_view());
    if (m_current_row < m_top_row) {
        m_top_row = m_current_row;
    } else if (m_current_row >= m_top_row + in_view) {
        m_top_row = m_current_row - in_view + 1;
    }
    const RECT cell = cell_rect(m_current_row, static_cast<std::size_t>(m_current_column));
    RECT client{};
    GetClientRect(m_window, &client);
    if (cell.left < 0) {
        m_left += cell.left;
    } else if (cell.right > client.right) {
        m_left += std::min(cell.right - client.right, static_cast<LONG>(cell.left));
    }
    update_scroll_bars();
}

void AlertGrid::scroll_vertically(int request, int position) {
    SCROLLINFO info{};
    info.cbSize = sizeof(info);
    info.fMask = SIF_ALL;
    GetScrollInfo(m_window, SB_VERT, &info);
    int top = static_cast<int>(m_top_row) - 1;
    const int page = std::max(1, rows_in_view());
    switch (request) {
        case SB_LINEUP:
            top -= 1;
            break;
        case SB_LINEDOWN:
            top += 1;
            break;
        case SB_PAGEUP:
            top -= page;
            break;
        case SB_PAGEDOWN:
            top += page;
            break;
        case SB_THUMBTRACK:
            top = info.nTrackPos;
            break;
        case SB_THUMBPOSITION:
            top = position;
            break;
        case SB_TOP:
            top = 0;
            break;
        case SB_BOTTOM:
            top = static_cast<int>(data_rows());
            break;
        default:
            return;
    }
    const int last_top = std::max(0, static_cast<int>(data_rows()) - page);
    m_top_row = static_cast<std::size_t>(std::clamp(top, 0, last_top)) + 1;
    update_scroll_bars();
    InvalidateRect(m_window, nullptr, FALSE);
}

void AlertGrid::scroll_horizontally(int request) {
    SCROLLINFO info{};
    info.cbSize = sizeof(info);
    info.fMask = SIF_ALL;
    GetScrollInfo(m_window, SB_HORZ, &info);
    const int step = scaled(16, m_dpi);
    switch (request) {
        case SB_LINELEFT:
            m_left -= step;
            break;
        case SB_LINERIGHT:
            m_left += step;
            break;
        case SB_PAGELEFT:
            m_left -= static_cast<int>(info.nPage);
            break;
        case SB_PAGERIGHT:
            m_left += static_cast<int>(info.nPage);
            break;
        case SB_THUMBTRACK:
        case SB_THUMBPOSITION:
            m_left = info.nTrackPos;
            break;
        default:
            return;
    }
    update_scroll_bars();
    InvalidateRect(m_window, nullptr, FALSE);
}

}  // namespace speedvane::win32
