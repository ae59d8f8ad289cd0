/*
 * Renames, swaps and removes directory entries through system calls, giving 0 or the errno of the
 * call that failed. Taking a free name goes through up to three methods, and only an error that
 * means "not supported here" leads on to the next.
 */
#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>

#include "platform/atomic_replace.h"

namespace speedvane::platform {

int replace_by_rename(const std::filesystem::path& from, const std::filesystem::path& to) noexcept {
    return std::rename(from.c_str(), to.c_str()) == 0 ? 0 : errno;
}

int exchange_names(const std::filesystem::path& first,
                   const std::filesystem::path& second) noexcept {
#if defined(RENAME_EXCHANGE)
    return ::renameat2(AT_FDCWD, first.c_str(), AT_FDCWD, second.c_str(), RENAME_EXCHANGE) == 0
               ? 0
               : errno;
#else
    (void)first;
    (void)second;
    return ENOSYS;
#endif
}

int rename_to_free_name(const std::filesystem::path& from,
                        const std::filesystem::path& to) noexcept {
#if defined(RENAME_NOREPLACE)
    if (::renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE) == 0) {
        return 0;
    }
    // EEXIST, a taken name, returns here; EINVAL and ENOSYS mean that the flag or the call is
    // unknown, so a hard link is tried.
    if (errno != EINVAL && errno != ENOSYS) {
        return errno;
    }
#endif
    if (::link(from.c_str(), to.c_str()) == 0) {
        ::unlink(from.c_str());
        return 0;
    }
    // link never replaces a file, so its EEXIST also goes straight back to the caller.
    if (errno != EPERM && errno != EOPNOTSUPP) {
        return errno;
    }
    // No hard links either (FAT): the name is checked, then taken.
    if (::access(to.c_str(), F_OK) == 0 || errno != ENOENT) {
        return EEXIST;
    }
    return std::rename(from.c_str(), to.c_str()) == 0 ? 0 : errno;
}

int remove_file(const std::filesystem::path& path) noexcept {
    return ::unlink(path.c_str()) == 0 ? 0 : errno;
}

}  // namespace speedvane::platform
