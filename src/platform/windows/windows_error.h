#pragma once

#include <windows.h>

#include <filesystem>

namespace speedvane::platform {

// The errno value that stands for a Windows error code, so that the core tells failures
// apart and words them the same way on every system; EIO for what has no closer value.
int errno_from_windows_error(DWORD error) noexcept;

// errno_from_windows_error(GetLastError()).
int last_windows_errno() noexcept;

// True when the path's last name is longer than any Windows file system takes (255 UTF-16
// units): such a name is reported as too long (ENAMETOOLONG, as on POSIX systems), where
// Windows itself may call it missing or invalid.
inline bool name_too_long(const std::filesystem::path& path) noexcept {
    return path.filename().native().size() > 255;
}

}  // namespace speedvane::platform
