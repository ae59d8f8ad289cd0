#include "win32/status_box.h"

#include <string>

#include "win32/wide_text.h"

namespace speedvane::win32 {

void StatusBox::create(HWND parent, int id) {
    const auto instance = reinterpret_cast<HINSTANCE>(GetWindowLongPtrW(parent, GWLP_HINSTANCE));
    m_window = CreateWindowExW(
        WS_EX_CLIENTEDGE, L"EDIT", L"",
        WS_CHILD | WS_VISIBLE | WS_TABSTOP | WS_VSCROLL | WS_CLIPSIBLINGS | ES_MULTILINE |
            ES_READONLY | ES_AUTOVSCROLL | ES_NOHIDESEL,
        0, 0, 0, 0, parent, reinterpret_cast<HMENU>(static_cast<INT_PTR>(id)), instance, nullptr);
    // A multi-line edit control holds 32 KB of text unless told otherwise; the log grows for
    // the life of the window.
    SendMessageW(m_window, EM_SETLIMITTEXT, 0, 0);
}

void StatusBox::append_line(std::string_view txt) {
    const std::wstring line = with_crlf_line_ends(to_wide(txt)) + L"\r\n";
    const auto end = static_cast<WPARAM>(GetWindowTextLengthW(m_window));
    SendMessageW(m_window, EM_SETSEL, end, static_cast<LPARAM>(end));
    SendMessageW(m_window, EM_REPLACESEL, FALSE, reinterpret_cast<LPARAM>(line.c_str()));
    const auto new_end = static_cast<WPARAM>(GetWindowTextLengthW(m_window));
    SendMessageW(m_window, EM_SETSEL, new_end, static_cast<LPARAM>(new_end));
    SendMessageW(m_window, EM_SCROLLCARET, 0, 0);
}

HBRUSH StatusBox::colour_control(HDC dc) {
    SetTextColor(dc, GetSysColor(COLOR_INFOTEXT));
    SetBkColor(dc, GetSysColor(COLOR_INFOBK));
    return GetSysColorBrush(COLOR_INFOBK);
}

}  // namespace speedvane::win32
