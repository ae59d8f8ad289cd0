#include <sys/stat.h>
#include <unistd.h>
#if __has_include(<linux/fs.h>)
#include <linux/fs.h>
#include <sys/ioctl.h>
#endif

#include "platform/kept_attributes.h"

namespace speedvane::platform {

std::optional<KeptAttributes> attributes_of_regular_file(
    const std::filesystem::path& path) noexcept {
    struct stat status {};
    if (::lstat(path.c_str(), &status) != 0 || !S_ISREG(status.st_mode)) {
        return std::nullopt;
    }
    return KeptAttributes{status.st_mode, status.st_uid, status.st_gid};
}

void give_attributes(NativeFile file, const KeptAttributes& attributes) noexcept {
    // chown may clear set-id bits, so the mode comes after it.
    if (::fchown(file, attributes.owner, attributes.group) != 0 &&
        ::fchown(file, static_cast<uid_t>(-1), attributes.group) != 0) {
        // the writer's own owner and group, as any new file of theirs
    }
    ::fchmod(file, attributes.mode & 07777);
}

bool is_fixed_in_place(NativeFile file) noexcept {
#ifdef FS_IOC_GETFLAGS
    int flags = 0;
    return ::ioctl(file, FS_IOC_GETFLAGS, &flags) == 0 &&
           (flags & (FS_IMMUTABLE_FL | FS_APPEND_FL)) != 0;
#else
    (void)file;
    return false;
#endif
}

}  // namespace speedvane::platform
