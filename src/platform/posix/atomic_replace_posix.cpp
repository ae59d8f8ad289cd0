#include <unistd.h>

#include <cerrno>
#include <cstdio>

#include "platform/atomic_replace.h"

namespace speedvane::platform {

int replace_by_rename(const std::filesystem::path& from, const std::filesystem::path& to) noexcept {
    return std::rename(from.c_str(), to.c_str()) == 0 ? 0 : errno;
}

int remove_file(const std::filesystem::path& path) noexcept {
    return ::unlink(path.c_str()) == 0 ? 0 : errno;
}

}  // namespace speedvane::platform
