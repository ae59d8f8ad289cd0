#pragma once

#include <filesystem>
#include <optional>

namespace speedvane::platform {

// Where an installed copy of the program keeps its files, by the system's rules.
//
// Linux and other POSIX systems: the XDG base directory folders, found as Qt's QStandardPaths
// finds them (so that settings saved by earlier versions, which asked Qt, are found where they
// are): $XDG_CONFIG_HOME/speedvane and $XDG_DATA_HOME/speedvane, as given; without them (or
// with them empty) $HOME/.config/speedvane and $HOME/.local/share/speedvane, $HOME cleaned
// of "." and doubled slashes, "/" without a $HOME. The delivered unit files are in
// share/speedvane beside the executable's bin folder, found from the executable rather than
// fixed at build time, so that a staged or moved installation reads its own.
//
// Windows: settings.ini and saved unit files in the roaming application data folder
// (%APPDATA%\Speedvane); the delivered unit files in the folder "tables" beside the executable.
struct InstalledFolders {
    std::filesystem::path settings;              // where settings.ini is read and written
    std::filesystem::path saved_unit_files;      // read first; Save Values writes here
    std::filesystem::path delivered_unit_files;  // installed with the program, never written
};

// The folders for an executable in executable_folder; nullopt where the system names no
// folder of the user's own (Windows without a roaming application data folder).
std::optional<InstalledFolders> installed_folders(const std::filesystem::path& executable_folder);

}  // namespace speedvane::platform
