#pragma once

#include <windows.h>

namespace speedvane::win32 {

// The window's message loop: every message goes through the menu shortcuts (Ctrl+O, Ctrl+S,
// Ctrl+Q) and the dialog keys (Tab between the grid and the status box) before it is
// dispatched. Used for the program's life (run) and for the turns a batch run lets the
// window take in the middle of a file (handle_pending).
class MessageLoop {
  public:
    MessageLoop(HWND window, HACCEL shortcuts) : m_window(window), m_shortcuts(shortcuts) {}

    // Until WM_QUIT; its exit code.
    int run();

    // Handles the messages that are waiting (PeekMessage and DispatchMessage) and returns. A
    // WM_QUIT met here is posted again, so that run ends at it.
    void handle_pending();

  private:
    void dispatch(MSG& message);

    HWND m_window;
    HACCEL m_shortcuts;
};

}  // namespace speedvane::win32
