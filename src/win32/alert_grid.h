#pragma once

#include <windows.h>

#include <array>
#include <cstddef>
#include <functional>

#include "alerts/alert_table.h"

namespace speedvane::win32 {

// The grid MSFlexGrid1 that shows the alert table, a window class of its own: four columns
// under a fixed title row, no fixed column, no in-place editor. Every typed character
// (Backspace included) goes to the key handler with the current cell; cursor keys, Home, End,
// Page Up and Page Down and the mouse move the current cell, Tab leaves the grid. The current
// cell is drawn selected; while the grid has the keyboard focus a highlight band runs along
// its inside. The cells have the tooltip background colour (COLOR_INFOBK).
class AlertGrid {
  public:
    // row is the alert table's row of the current cell (data rows from 1; 0 when there is no
    // current cell).
    using KeyHandler = std::function<void(std::size_t row, AlertColumn column, char16_t code)>;

    static constexpr const wchar_t* kClassName = L"SpeedvaneAlertGrid";
    static void register_class(HINSTANCE instance);

    AlertGrid(const AlertGrid&) = delete;
    AlertGrid& operator=(const AlertGrid&) = delete;

    // The grid as a child of parent with the tooltip text; shows table, which outlives it.
    static AlertGrid* create(HWND parent, int id, const AlertTable& table, const wchar_t* tooltip);

    HWND handle() const { return m_window; }

    void set_key_handler(KeyHandler handler) { m_key_handler = std::move(handler); }

    // After a load of the table: the first data row's first cell is current and in view, and
    // the column widths are fitted again, undoing any earlier fit.
    void table_reloaded();
    // After cells changed their text.
    void cells_changed();

    // The grid's font (owned by the caller) and the density it is laid out for.
    void set_font(HFONT font, UINT dpi);

    std::size_t current_row() const { return m_current_row; }
    AlertColumn current_column() const { return m_current_column; }
    // Pixel widths of the four columns, as last fitted.
    const std::array<int, kAlertColumnCount>& column_widths() const { return m_widths; }

  private:
    explicit AlertGrid(const AlertTable& table) : m_table(table) {}
    static LRESULT CALLBACK window_procedure(HWND window, UINT message, WPARAM wparam,
                                             LPARAM lparam);
    LRESULT handle(UINT message, WPARAM wparam, LPARAM lparam);

    void paint(HDC dc);
    void fit_columns();
    void update_scroll_bars();
    void key_down(WPARAM key);
    void character(wchar_t code);
    void click(int x, int y);
    void scroll_vertically(int request, int rows = 0);
    void scroll_horizontally(int request);
    void move_current(std::size_t row, AlertColumn column);
    void ensure_current_visible();

    std::size_t data_rows() const { return m_table.row_count() - 1; }
    int rows_in_view() const;
    int row_height() const { return m_row_height; }
    int header_height() const { return m_row_height; }
    RECT cell_rect(std::size_t row, std::size_t column) const;

    const AlertTable& m_table;
    HWND m_window = nullptr;
    HWND m_tooltip = nullptr;
    HFONT m_font = nullptr;
    UINT m_dpi = USER_DEFAULT_SCREEN_DPI;
    KeyHandler m_key_handler;

    std::array<int, kAlertColumnCount> m_widths{};
    int m_row_height = 16;
    std::size_t m_current_row = 0;
    AlertColumn m_current_column = AlertColumn::Type;
    std::size_t m_top_row = 1;  // first data row in view
    int m_left = 0;             // horizontal scroll offset in pixels
    bool m_focused = false;
};

}  // namespace speedvane::win32
