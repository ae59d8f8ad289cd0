#pragma once

#include <windows.h>

namespace speedvane::platform {

// The errno value that stands for a Windows error code, so that the core tells failures
// apart and words them the same way on every system; EIO for what has no closer value.
int errno_from_windows_error(DWORD error) noexcept;

// errno_from_windows_error(GetLastError()).
int last_windows_errno() noexcept;

}  // namespace speedvane::platform
