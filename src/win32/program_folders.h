#pragma once

#include <filesystem>

#include "common/program_folders.h"

namespace speedvane::win32 {

// The program's folders on Windows, chosen from the layout the executable sits in:
// portable when a unit file (mph.csv or kph.csv) lies beside speedvane.exe (an unpacked zip,
// a build folder): everything is read and written there. Installed otherwise (Program Files,
// with the delivered unit files in the folder "tables" beside speedvane.exe): settings.ini and
// saved unit files live in %APPDATA%\Speedvane, and a unit file not saved there yet is read
// from the delivered copy, which is never written.
ProgramFolders program_folders();

// The same for an executable in executable_folder, with the user's roaming application data
// folder app_data (%APPDATA%). Without app_data everything stays beside the executable.
ProgramFolders program_folders_for(const std::filesystem::path& executable_folder,
                                   const std::filesystem::path& app_data);

}  // namespace speedvane::win32
