/*
 * Measures a volume's free space, creates folders, and moves data between cache and disk:
 * flush_folder forces entries out, drop_cached_pages lets go of a file's pages.
 */
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>

#include <cerrno>

#include "platform/volume.h"

namespace speedvane::platform {

bool volume_space(const std::filesystem::path& folder, std::uint64_t& available,
                  std::uint64_t& allocation_unit, int& error) noexcept {
    struct statvfs volume {};
    if (::statvfs(folder.c_str(), &volume) != 0) {
        error = errno;
        return false;
    }
    // f_bavail leaves out blocks reserved for root and counts in units of f_frsize: 1000 blocks of
    // 4096 give 4096000 bytes.
    available = static_cast<std::uint64_t>(volume.f_bavail) * volume.f_frsize;
    // The unit is never handed out as 0.
    allocation_unit = volume.f_frsize > 0 ? volume.f_frsize : 512;
    return true;
}

int create_folder(const std::filesystem::path& folder) noexcept {
    return ::mkdir(folder.c_str(), 0777) == 0 ? 0 : errno;
}

int flush_folder(const std::filesystem::path& folder) noexcept {
    const int descriptor = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (descriptor < 0) {
        return errno;
    }
    // EINVAL: a file system that cannot flush a folder writes its entries with the files.
    int error = ::fsync(descriptor) == 0 || errno == EINVAL || errno == EROFS ? 0 : errno;
    // A close error is reported only when the flush gave none, so the first failure is the one
    // returned.
    if (::close(descriptor) != 0 && error == 0) {
        error = errno;
    }
    return error;
}

void drop_cached_pages(NativeFile file) noexcept {
    ::posix_fadvise(file, 0, 0, POSIX_FADV_DONTNEED);
}

}  // namespace speedvane::platform
