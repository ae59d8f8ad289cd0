/*
 * Finds the running executable's path, creates a folder and tests whether a name is taken, each by
 * asking Windows directly.
 */
#include <windows.h>

#include <string>

#include "platform/program_location.h"
#include "platform/windows/windows_error.h"

namespace speedvane::platform {

std::filesystem::path::string_type executable_path() {
    std::wstring path(MAX_PATH, L'\0');
    for (;;) {
        const DWORD length =
            GetModuleFileNameW(nullptr, path.data(), static_cast<DWORD>(path.size()));
        if (length == 0) {
            return {};
        }
        // A name that was cut short returns the buffer's whole size, so only a smaller length is
        // complete: a path of 300 characters fails at 260, then fits at 520.
        if (length < path.size()) {
            path.resize(length);
            return path;
        }
        path.resize(path.size() * 2);  // cut short: a longer name than MAX_PATH
    }
}

int create_private_folder(const std::filesystem::path& path) noexcept {
    return CreateDirectoryW(path.c_str(), nullptr) ? 0 : last_windows_errno();
}

bool entry_exists(const std::filesystem::path& path) noexcept {
    if (GetFileAttributesW(path.c_str()) != INVALID_FILE_ATTRIBUTES) {
        return true;
    }
    // Just these two errors mean absent. Any other failure, such as access denied, counts as
    // existing.
    const DWORD reason = GetLastError();
    return reason != ERROR_FILE_NOT_FOUND && reason != ERROR_PATH_NOT_FOUND;
}

std::size_t longest_file_name(const std::filesystem::path&) noexcept {
    return 255;  // UTF-16 units on NTFS, FAT with long names and exFAT alike
}

}  // namespace speedvane::platform
