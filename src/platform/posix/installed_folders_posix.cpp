#include <algorithm>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

#include "platform/installed_folders.h"

namespace speedvane::platform {
namespace {

std::string environment_value(const char* name) {
    // NOLINTNEXTLINE(concurrency-mt-unsafe): the program never changes its environment
    const char* value = std::getenv(name);
    return value != nullptr ? value : "";
}

// A path without empty and "." steps and with each ".." taking away the step before it, as
// Qt's QDir::cleanPath gives it on POSIX systems: a ".." with no step before it stays, also
// after the root ("/.." is left as it is); "." for a relative path that cleans to nothing.
std::string cleaned(std::string_view path) {
    const bool absolute = !path.empty() && path.front() == '/';
    std::vector<std::string_view> steps;
    while (!path.empty()) {
        const std::size_t end = std::min(path.find('/'), path.size());
        const std::string_view step = path.substr(0, end);
        path.remove_prefix(std::min(end + 1, path.size()));
        if (step.empty() || step == ".") {
            continue;
        }
        if (step == ".." && !steps.empty() && steps.back() != "..") {
            steps.pop_back();
        } else {
            steps.push_back(step);
        }
    }
    std::string clean = absolute ? "/" : "";
    for (std::size_t i = 0; i < steps.size(); ++i) {
        clean += steps[i];
        if (i + 1 < steps.size()) {
            clean += '/';
        }
    }
    return clean.empty() ? "." : clean;
}

// The user's folder of a kind: the variable's value as it stands, otherwise the fallback
// below $HOME. The texts are joined as QStandardPaths joins them ("/" + "/.config" without a
// home: "//.config").
std::string xdg_folder(const char* variable, std::string_view below_home) {
    std::string folder = environment_value(variable);
    if (folder.empty()) {
        const std::string home = environment_value("HOME");
        folder = cleaned(home.empty() ? "/" : home) + "/" + std::string(below_home);
    }
    return folder;
}

}  // namespace

std::optional<InstalledFolders> installed_folders(const std::filesystem::path& executable_folder) {
    return InstalledFolders{
        xdg_folder("XDG_CONFIG_HOME", ".config") + "/speedvane",
        xdg_folder("XDG_DATA_HOME", ".local/share") + "/speedvane",
        cleaned(executable_folder.native() + "/" + SPEEDVANE_DELIVERED_UNIT_FILES_FROM_EXECUTABLE),
    };
}

}  // namespace speedvane::platform
