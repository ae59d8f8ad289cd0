#include "common/program_folders.h"

#include <sys/stat.h>

#include <cerrno>

#include "common/failure.h"

namespace speedvane {
namespace {

// True when the name is taken by anything, a broken symbolic link included. Any answer but
// "no such entry" counts as taken, so that a folder that cannot be searched is reported by the
// read instead of being passed over in silence.
bool entry_exists(const std::filesystem::path& path) {
    struct stat status {};
    return ::lstat(path.c_str(), &status) == 0 || (errno != ENOENT && errno != ENOTDIR);
}

}  // namespace

ProgramFolders::ProgramFolders(std::filesystem::path folder)
    : settings(folder), unit_files{std::move(folder)} {}

ProgramFolders::ProgramFolders(std::filesystem::path settings_folder,
                               std::vector<std::filesystem::path> unit_file_folders)
    : settings(std::move(settings_folder)), unit_files(std::move(unit_file_folders)) {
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
    return unit_files.back() / file_name;
}

std::filesystem::path ProgramFolders::unit_file_to_save(const std::string& file_name) const {
    return unit_files.front() / file_name;
}

void create_missing_folders(const std::filesystem::path& folder) {
    if (folder.empty() || entry_exists(folder)) {
        return;
    }
    const std::filesystem::path parent = folder.parent_path();
    if (parent != folder) {
        create_missing_folders(parent);
    }
    if (::mkdir(folder.c_str(), 0700) != 0 && errno != EEXIST) {
        const int error_number = errno;
        throw Failure(FailureKind::AccessDenied, "Access denied: cannot create the folder '" +
                                                     folder.string() +
                                                     "': " + system_error_text(error_number));
    }
}

}  // namespace speedvane
