#include "win32/program_folders.h"

#include <windows.h>

#include <knownfolders.h>
#include <shlobj.h>

#include <system_error>

#include "platform/program_location.h"

namespace speedvane::win32 {

namespace {

// The folder of an installation's delivered unit files, beside the executable.
constexpr const wchar_t* kDeliveredTables = L"tables";

std::filesystem::path roaming_app_data() {
    PWSTR folder = nullptr;
    std::filesystem::path path;
    if (SUCCEEDED(
            SHGetKnownFolderPath(FOLDERID_RoamingAppData, KF_FLAG_DEFAULT, nullptr, &folder))) {
        path = folder;
    }
    CoTaskMemFree(folder);
    return path;
}

}  // namespace

ProgramFolders program_folders() {
    return program_folders_for(platform::executable_folder(), roaming_app_data());
}

ProgramFolders program_folders_for(const std::filesystem::path& executable_folder,
                                   const std::filesystem::path& app_data) {
    std::error_code error;
    if (std::filesystem::exists(executable_folder / "mph.csv", error) ||
        std::filesystem::exists(executable_folder / "kph.csv", error) || app_data.empty()) {
        return ProgramFolders(executable_folder);
    }
    const std::filesystem::path own = app_data / "Speedvane";
    return ProgramFolders(own, {own, executable_folder / kDeliveredTables});
}

}  // namespace speedvane::win32
