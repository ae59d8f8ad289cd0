#pragma once

#include <windows.h>

#include <string_view>

namespace speedvane::win32 {

// The status box Text1: a multi-line edit control with a vertical scroll bar, read-only for
// the user (its text can be selected and copied, not typed), in the tooltip background colour.
// It starts empty and is never cleared.
class StatusBox {
  public:
    // The box as a child of parent; the parent colours it (see colour_control).
    void create(HWND parent, int id);

    HWND handle() const { return m_window; }

    // Appends txt and a line end, then places the caret after the last character, so that the
    // box shows the newest line.
    void append_line(std::string_view txt);

    // The brush and text colours of a read-only edit control, for the parent's
    // WM_CTLCOLORSTATIC: the tooltip colours (COLOR_INFOBK, COLOR_INFOTEXT).
    static HBRUSH colour_control(HDC dc);

  private:
    HWND m_window = nullptr;
};

}  // namespace speedvane::win32
