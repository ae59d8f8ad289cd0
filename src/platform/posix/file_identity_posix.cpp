/*
 * Answers questions about files from a single stat call each, turned into a FileIdentity or an
 * EntryKind by two shared helpers. Open files go through fstat; paths go through stat, which
 * follows a last link, or lstat, which does not. Failures become nullopt or Other, with errno
 * handed over by the calls that take a path.
 */
#include <sys/stat.h>

#include <cerrno>

#include "platform/file_identity.h"

namespace speedvane::platform {
namespace {

// Seconds are widened to 64 bits before they are multiplied: 2 s and 5 ns give 2000000005.
FileIdentity identity_from(const struct stat& status) {
    return {
        static_cast<std::uint64_t>(status.st_dev), static_cast<std::uint64_t>(status.st_ino),
        static_cast<std::uint64_t>(status.st_size),
        static_cast<std::int64_t>(status.st_mtim.tv_sec) * 1'000'000'000 + status.st_mtim.tv_nsec};
}

EntryKind kind_from(const struct stat& status) {
    return S_ISREG(status.st_mode)   ? EntryKind::RegularFile
           : S_ISDIR(status.st_mode) ? EntryKind::Folder
                                     : EntryKind::Other;
}

}  // namespace

EntryKind kind_of(NativeFile file) noexcept {
    struct stat status {};
    return ::fstat(file, &status) == 0 ? kind_from(status) : EntryKind::Other;
}

std::optional<FileIdentity> identity_of(NativeFile file) noexcept {
    struct stat status {};
    if (::fstat(file, &status) != 0) {
        return std::nullopt;
    }
    return identity_from(status);
}

std::optional<FileIdentity> identity_at(const std::filesystem::path& path, int& error) noexcept {
    struct stat status {};
    if (::stat(path.c_str(), &status) != 0) {
        error = errno;
        return std::nullopt;
    }
    return identity_from(status);
}

std::optional<FileIdentity> entry_identity_at(const std::filesystem::path& path,
                                              int& error) noexcept {
    struct stat status {};
    if (::lstat(path.c_str(), &status) != 0) {
        error = errno;
        return std::nullopt;
    }
    return identity_from(status);
}

// error is written only on a real failure, so set it to 0 beforehand to tell a link or device,
// also Other, from a failed look.
EntryKind entry_kind_at(const std::filesystem::path& path, int& error) noexcept {
    struct stat status {};
    if (::lstat(path.c_str(), &status) != 0) {
        // Only ENOENT means missing; a path that runs through a regular file gives ENOTDIR and is
        // reported as an error.
        if (errno == ENOENT) {
            return EntryKind::Missing;
        }
        error = errno;
        return EntryKind::Other;
    }
    return kind_from(status);
}

}  // namespace speedvane::platform
