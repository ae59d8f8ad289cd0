#include <windows.h>

#include <algorithm>
#include <string>

#include "platform/volume.h"
#include "platform/windows/windows_error.h"

namespace speedvane::platform {

bool volume_space(const std::filesystem::path& folder, std::uint64_t& available,
                  std::uint64_t& allocation_unit, int& error) noexcept {
    ULARGE_INTEGER free_to_caller{};
    // GetVolumePathNameW works out the folder's full path in the buffer it fills: a folder
    // deeper than MAX_PATH needs room for the whole of it.
    std::wstring volume(std::max<std::size_t>(folder.native().size(), MAX_PATH) + 1, L'\0');
    DWORD sectors = 0;
    DWORD bytes = 0;
    DWORD free_clusters = 0;
    DWORD clusters = 0;
    if (!GetDiskFreeSpaceExW(folder.c_str(), &free_to_caller, nullptr, nullptr) ||
        !GetVolumePathNameW(folder.c_str(), volume.data(), static_cast<DWORD>(volume.size())) ||
        !GetDiskFreeSpaceW(volume.c_str(), &sectors, &bytes, &free_clusters, &clusters)) {
        error = last_windows_errno();
        return false;
    }
    available = free_to_caller.QuadPart;
    allocation_unit = static_cast<std::uint64_t>(sectors) * bytes;
    if (allocation_unit == 0) {
        allocation_unit = 512;
    }
    return true;
}

int create_folder(const std::filesystem::path& folder) noexcept {
    return CreateDirectoryW(folder.c_str(), nullptr) ? 0 : last_windows_errno();
}

// MoveFileExW with MOVEFILE_WRITE_THROUGH (replace_by_rename) returns once the rename is on
// the disk; Windows has no flush of a folder's entries of its own.
int flush_folder(const std::filesystem::path&) noexcept {
    return 0;
}

// Windows keeps no request to drop a file's cached pages.
void drop_cached_pages(NativeFile) noexcept {}

}  // namespace speedvane::platform
