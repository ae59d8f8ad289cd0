/*
 * Chooses between one folder for everything and separate settings, saved and delivered folders,
 * and builds unit file paths from that choice. The order of unit_files carries the meaning: reads
 * search it from the front, saves go to the front. Building a path creates nothing on disk; that
 * is left to create_missing_folders.
 */
#include "common/program_folders.h"

#include <cerrno>
#include <system_error>

#include "common/failure.h"
#include "common/path_text.h"
#include "platform/program_location.h"

namespace speedvane {

using platform::entry_exists;

// Members are initialised in declaration order, settings first, so folder is copied before it is
// moved from.
ProgramFolders::ProgramFolders(std::filesystem::path folder)
    : settings(folder), unit_files{std::move(folder)} {}

ProgramFolders::ProgramFolders(std::filesystem::path settings_folder,
                               std::vector<std::filesystem::path> unit_file_folders)
    : settings(std::move(settings_folder)), unit_files(std::move(unit_file_folders)) {
    // Keeps front() and back() valid in the methods below; the parameter is already moved from,
    // hence the member.
    if (unit_files.empty()) {
        unit_files.push_back(settings);
    }
}

std::filesystem::path ProgramFolders::unit_file_to_read(const std::string& file_name) const {
    for (const std::filesystem::path& folder : unit_files) {
        std::filesystem::path candidate = folder / file_name;
        if (entry_exists(candidate)) {
            return candidate;
        }
    }
    // With {saved, delivered} and the file in neither, this gives the delivered path.
    return unit_files.back() / file_name;
}

std::filesystem::path ProgramFolders::unit_file_to_save(const std::string& file_name) const {
    return unit_files.front() / file_name;
}

ProgramFolders program_folders() {
    const std::filesystem::path executable_folder = platform::executable_folder();
    return program_folders_for(executable_folder, platform::installed_folders(executable_folder));
}

ProgramFolders program_folders_for(const std::filesystem::path& executable_folder,
                                   const std::optional<platform::InstalledFolders>& installed) {
    // A link beside the executable counts when it leads to a file (a stat, as the unit file's
    // read follows it).
    std::error_code error;
    // With an error code, exists() gives false on a failed stat instead of throwing. Testing
    // installed here also guards the dereferences below.
    if (std::filesystem::exists(executable_folder / "mph.csv", error) ||
        std::filesystem::exists(executable_folder / "kph.csv", error) || !installed) {
        return ProgramFolders(executable_folder);
    }
    return ProgramFolders(installed->settings,
                          {installed->saved_unit_files, installed->delivered_unit_files});
}

void create_missing_folders(const std::filesystem::path& folder) {
    if (folder.empty() || entry_exists(folder)) {
        return;
    }
    const std::filesystem::path parent = folder.parent_path();
    // A root path is its own parent, which would recurse forever; a relative "a" has an empty
    // parent, which returns at once.
    if (parent != folder) {
        create_missing_folders(parent);
    }
    const int error_number = platform::create_private_folder(folder);
    // EEXIST is accepted because something else may create the folder after the check above.
    if (error_number != 0 && error_number != EEXIST) {
        // ENOTDIR: a file stands where one of the folders above it should be.
        throw Failure::because(
            FailureKind::AccessDenied,
            "cannot create the folder '" + utf8_from_path(folder) +
                "': " + system_error_text(error_number) +
                (error_number == ENOTDIR ? ": rename or move the file that stands in its path"
                                         : ""));
    }
}

}  // namespace speedvane
