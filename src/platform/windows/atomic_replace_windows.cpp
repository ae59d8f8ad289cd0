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

int exchange_names(const std::filesystem::path&, const std::filesystem::path&) noexcept {
    return ENOSYS;
}

int rename_to_free_name(const std::filesystem::path& from,
                        const std::filesystem::path& to) noexcept {
    return MoveFileExW(from.c_str(), to.c_str(), MOVEFILE_WRITE_THROUGH) ? 0 : last_windows_errno();
}

int remove_file(const std::filesystem::path& path) noexcept {
    return DeleteFileW(path.c_str()) ? 0 : last_windows_errno();
}

}  // namespace speedvane::platform
