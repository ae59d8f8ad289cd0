#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "platform/installed_folders.h"

namespace speedvane {

// Where the program keeps its own files: settings.ini and the unit files.
//
// Portable layout: one folder, the executable's, holds everything and is read and written.
// Installed layout: settings.ini lives in the user's configuration folder; a unit file is read
// from the user's data folder when the user has saved one there, otherwise from the folder of
// the delivered unit files, and Save Values writes into the user's data folder. Nothing is then
// written into the delivered folder.
struct ProgramFolders {
    // One folder for everything: the portable layout, and every test's own folder. Not
    // explicit, so that a folder stands wherever the program's folders are asked for.
    ProgramFolders(std::filesystem::path folder);
    // settings: where settings.ini is read and written. unit_files: where unit files are read
    // from, in order of preference; the first is also where they are saved. Never empty.
    ProgramFolders(std::filesystem::path settings, std::vector<std::filesystem::path> unit_files);

    // The path of a unit file to read: in the first folder that holds an entry of that name
    // (a broken link counts, so that its error is the one reported), otherwise in the last
    // folder, whose failure then names the file the program was delivered with.
    std::filesystem::path unit_file_to_read(const std::string& file_name) const;
    // The path a unit file is saved to.
    std::filesystem::path unit_file_to_save(const std::string& file_name) const;

    std::filesystem::path settings;
    std::vector<std::filesystem::path> unit_files;
};

// The program's folders for the layout it was started in. Both front ends and a conversion
// from the command line take them from here, so that they always read and write the same
// settings and tables: portable when a delivered unit file (mph.csv or kph.csv) lies beside
// the executable (an unpacked copy, a build folder), installed otherwise (see
// platform/installed_folders.h for where the files then live). Needs no toolkit.
ProgramFolders program_folders();

// The same choice for an executable in executable_folder, given the folders of an installed
// copy; without them everything stays beside the executable.
ProgramFolders program_folders_for(const std::filesystem::path& executable_folder,
                                   const std::optional<platform::InstalledFolders>& installed);

// Creates a missing folder, and missing folders above it, readable by the owner alone (as
// the XDG base directory rules ask of the user's folders). An existing entry, whatever it is,
// is left to the write that follows, which reports what is wrong with it. Throws an
// AccessDenied Failure naming the folder that could not be created.
void create_missing_folders(const std::filesystem::path& folder);

}  // namespace speedvane
