#include "cli/given_files.h"

#include <filesystem>
#include <system_error>

#include "common/path_text.h"

namespace speedvane::cli {

std::vector<ChosenFile> files_named(const std::vector<std::string>& names) {
    std::vector<ChosenFile> files;
    files.reserve(names.size());
    for (const std::string& name : names) {
        const std::filesystem::path given = path_from_utf8(name);
        // Only the current folder is put in front: symbolic links and ".." stay as given, so
        // the GPX file and the ".old" name land where the user's own name points.
        std::error_code error;
        std::filesystem::path full = std::filesystem::absolute(given, error);
        if (error) {
            full = given;
        }
        files.push_back({utf8_from_path(full), file_name_in(given)});
    }
    return files;
}

}  // namespace speedvane::cli
