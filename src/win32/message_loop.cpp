#include "win32/message_loop.h"

namespace speedvane::win32 {

void MessageLoop::dispatch(MSG& message) {
    if (m_shortcuts != nullptr && TranslateAcceleratorW(m_window, m_shortcuts, &message) != 0) {
        return;
    }
    if (IsDialogMessageW(m_window, &message) != 0) {
        return;
    }
    TranslateMessage(&message);
    DispatchMessageW(&message);
}

int MessageLoop::run() {
    MSG message{};
    while (GetMessageW(&message, nullptr, 0, 0) > 0) {
        dispatch(message);
    }
    return static_cast<int>(message.wParam);
}

void MessageLoop::handle_pending() {
    MSG message{};
    while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE) != 0) {
        if (message.message == WM_QUIT) {
            PostQuitMessage(static_cast<int>(message.wParam));
            return;
        }
        dispatch(message);
    }
}

}  // namespace speedvane::win32
