#include <windows.h>

#include <cerrno>

#include "platform/atomic_replace.h"
#include "platform/windows/windows_error.h"

namespace speedvane::platform {

int replace_by_rename(const std::filesystem::path& from, const std::filesystem::path& to) noexcept {
    return MoveFileExW(from.c_str(), to.c_str(), MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH)
               ? 0
               : last_windows_errno();
}

// Windows has no exchange of two names: three renames in the folder do it, each undone when
// a later one fails, so that the names are exchanged or stay as they were. second's earlier
// file waits under a third name (first's with "~" added) while first takes its name, as
// ReplaceFileW keeps a backup (which cannot be used here: it needs the replacement closed,
// and the temporary file stays open to hold its lock). second is missing for the moment
// between the first two renames.
int exchange_names(const std::filesystem::path& first,
                   const std::filesystem::path& second) noexcept {
    std::filesystem::path kept = first;
    kept += L"~";
    if (!MoveFileExW(second.c_str(), kept.c_str(), MOVEFILE_WRITE_THROUGH)) {
        const DWORD reason = GetLastError();
        return reason == ERROR_FILE_NOT_FOUND ? ENOENT : errno_from_windows_error(reason);
    }
    if (!MoveFileExW(first.c_str(), second.c_str(), MOVEFILE_WRITE_THROUGH)) {
        const int error_number = last_windows_errno();
        MoveFileExW(kept.c_str(), second.c_str(), MOVEFILE_WRITE_THROUGH);
        return error_number;
    }
    if (!MoveFileExW(kept.c_str(), first.c_str(), MOVEFILE_WRITE_THROUGH)) {
        const int error_number = last_windows_errno();
        MoveFileExW(second.c_str(), first.c_str(), MOVEFILE_WRITE_THROUGH);
        MoveFileExW(kept.c_str(), second.c_str(), MOVEFILE_WRITE_THROUGH);
        return error_number;
    }
    return 0;
}

int rename_to_free_name(const std::filesystem::path& from,
                        const std::filesystem::path& to) noexcept {
    return MoveFileExW(from.c_str(), to.c_str(), MOVEFILE_WRITE_THROUGH) ? 0 : last_windows_errno();
}

int remove_file(const std::filesystem::path& path) noexcept {
    return DeleteFileW(path.c_str()) ? 0 : last_windows_errno();
}

}  // namespace speedvane::platform
