/*
 * Builds the set of folders an installed copy uses: one "Speedvane" folder under roaming
 * application data fills two places, and the tables come from beside the executable. Paths are
 * only composed, not created.
 */
#include <windows.h>

#include <knownfolders.h>
#include <shlobj.h>

#include "platform/installed_folders.h"

namespace speedvane::platform {
namespace {

std::filesystem::path roaming_app_data() {
    PWSTR folder = nullptr;
    std::filesystem::path path;
    if (SUCCEEDED(
            SHGetKnownFolderPath(FOLDERID_RoamingAppData, KF_FLAG_DEFAULT, nullptr, &folder))) {
        path = folder;
    }
    // The buffer must be freed whether the call succeeded or not; null is accepted.
    CoTaskMemFree(folder);
    return path;
}

}  // namespace

std::optional<InstalledFolders> installed_folders(const std::filesystem::path& executable_folder) {
    const std::filesystem::path app_data = roaming_app_data();
    if (app_data.empty()) {
        return std::nullopt;
    }
    const std::filesystem::path own = app_data / "Speedvane";
    return InstalledFolders{own, own, executable_folder / "tables"};
}

}  // namespace speedvane::platform
