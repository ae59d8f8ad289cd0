/*
 * Asks the system where the program runs from, whether a name is taken and how long one may be,
 * and creates owner-only folders.
 */
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <system_error>

#include "platform/program_location.h"

namespace speedvane::platform {

std::filesystem::path::string_type executable_path() {
    std::error_code ec;
    const std::filesystem::path executable = std::filesystem::read_symlink("/proc/self/exe", ec);
    return ec ? std::filesystem::path::string_type() : executable.native();
}

int create_private_folder(const std::filesystem::path& path) noexcept {
    return ::mkdir(path.c_str(), 0700) == 0 ? 0 : errno;
}

bool entry_exists(const std::filesystem::path& path) noexcept {
    struct stat status {};
    // ENOTDIR means that a step before the name is no folder, so nothing can be there; EACCES, for
    // one, counts as taken.
    return ::lstat(path.c_str(), &status) == 0 || (errno != ENOENT && errno != ENOTDIR);
}

std::size_t longest_file_name(const std::filesystem::path& folder) noexcept {
    const long longest = ::pathconf(folder.empty() ? "." : folder.c_str(), _PC_NAME_MAX);
    // pathconf gives -1 for no limit as well as for an error.
    return longest > 0 ? static_cast<std::size_t>(longest) : std::size_t{NAME_MAX};
}

}  // namespace speedvane::platform
