#pragma once

#include <filesystem>

#if !defined(_WIN32)
#include <fcntl.h>
#include <linux/fs.h>
#include <sys/ioctl.h>
#include <unistd.h>
#endif

namespace speedvane::testing {

// Sets or clears a file's or folder's immutable flag (chattr +i, an inode flag set by ioctl),
// which no rename, removal or new entry gets past, for root neither. False where the file
// system or the user may not set it, and on Windows, which has no such flag.
inline bool set_immutable(const std::filesystem::path& path, bool on) {
#if defined(_WIN32)
    (void)path;
    (void)on;
    return false;
#else
    const int descriptor = ::open(path.c_str(), O_RDONLY | O_NONBLOCK);
    if (descriptor < 0) {
        return false;
    }
    int flags = 0;
    bool done = ::ioctl(descriptor, FS_IOC_GETFLAGS, &flags) == 0;
    if (done) {
        flags = on ? (flags | FS_IMMUTABLE_FL) : (flags & ~FS_IMMUTABLE_FL);
        done = ::ioctl(descriptor, FS_IOC_SETFLAGS, &flags) == 0;
    }
    ::close(descriptor);
    return done;
#endif
}

}  // namespace speedvane::testing
