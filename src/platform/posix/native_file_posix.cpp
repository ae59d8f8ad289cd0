/*
 * Wraps the POSIX calls that open, read, write, flush and close a file by its descriptor. Except
 * in read_at and reserve_room, a failure comes back as an errno value, as the result or through
 * the error parameter, which is written on failure only. The caller owns a descriptor it is given
 * and ends it with close_file.
 */
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "platform/native_file.h"

namespace speedvane::platform {

int close_file(NativeFile file) noexcept {
    return ::close(file) == 0 ? 0 : errno;
}

NativeFile open_for_reading(const std::filesystem::path& path, int& error) noexcept {
    // O_NONBLOCK only for the opening itself: a pipe without a writer would hold it for ever.
    const int descriptor = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (descriptor < 0) {
        error = errno;
        return descriptor;
    }
    // A failed F_GETFL gives -1, which has every bit set; handing that to F_SETFL would ask for
    // unwanted flags, so the descriptor then simply stays non-blocking.
    const int flags = ::fcntl(descriptor, F_GETFL);
    if (flags != -1) {
        ::fcntl(descriptor, F_SETFL, flags & ~O_NONBLOCK);
    }
    return descriptor;
}

NativeFile open_entry_no_follow(const std::filesystem::path& path, int& error) noexcept {
    // O_NOFOLLOW refuses a link only as the last step of the path; links among the folders before
    // it are followed. Unlike in open_for_reading, O_NONBLOCK stays set afterwards.
    const int descriptor = ::open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    if (descriptor < 0) {
        error = errno;
    }
    return descriptor;
}

NativeFile create_new_file(const std::filesystem::path& path, bool private_file,
                           int& error) noexcept {
    // O_EXCL fails with EEXIST when the name is taken, even by a broken link. The umask still
    // narrows 0666: 022 leaves 0644.
    const int descriptor =
        ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC,
               private_file ? S_IRUSR | S_IWUSR : 0666);
    if (descriptor < 0) {
        error = errno;
    }
    return descriptor;
}

// Both descriptors share one file offset, so rewind_file on either moves the other too.
NativeFile duplicate_file(NativeFile file, int& error) noexcept {
    const int descriptor = ::fcntl(file, F_DUPFD_CLOEXEC, 0);
    if (descriptor < 0) {
        error = errno;
    }
    return descriptor;
}

bool rewind_file(NativeFile file, int& error) noexcept {
    if (::lseek(file, 0, SEEK_SET) < 0) {
        error = errno;
        return false;
    }
    return true;
}

std::ptrdiff_t read_some(NativeFile file, void* data, std::size_t size, int& error) noexcept {
    for (;;) {
        const ssize_t got = ::read(file, data, size);
        if (got >= 0) {
            return got;
        }
        // An interrupted read moved no data and is simply repeated. A short count is returned as
        // it is, and 0 means the end of the file.
        if (errno != EINTR) {
            error = errno;
            return -1;
        }
    }
}

std::ptrdiff_t read_at(NativeFile file, void* data, std::size_t size,
                       std::uint64_t offset) noexcept {
    return ::pread(file, data, size, static_cast<off_t>(offset));
}

int write_all(NativeFile file, const void* data, std::size_t size) noexcept {
    const char* next = static_cast<const char*>(data);
    while (size > 0) {
        const ssize_t put = ::write(file, next, size);
        if (put < 0) {
            if (errno == EINTR) {
                continue;
            }
            return errno;
        }
        // Zero bytes written sets no errno, and going on could loop for ever.
        if (put == 0) {
            return EIO;
        }
        next += put;
        size -= static_cast<std::size_t>(put);
    }
    return 0;
}

int flush_to_disk(NativeFile file) noexcept {
    return ::fsync(file) == 0 ? 0 : errno;
}

bool reserve_room(NativeFile file, std::uint64_t offset, std::uint64_t length) noexcept {
#if defined(__linux__)
    // KEEP_SIZE allocates the blocks but leaves the file's reported length unchanged, even past
    // its end.
    return ::fallocate(file, FALLOC_FL_KEEP_SIZE, static_cast<off_t>(offset),
                       static_cast<off_t>(length)) == 0;
#else
    (void)file;
    (void)offset;
    (void)length;
    return false;
#endif
}

int cut_to_length(NativeFile file, std::uint64_t length) noexcept {
    return ::ftruncate(file, static_cast<off_t>(length)) == 0 ? 0 : errno;
}

std::FILE* open_stdio_for_reading(const std::filesystem::path& path, int& error) noexcept {
    errno = 0;
    std::FILE* file = std::fopen(path.c_str(), "rbe");
    if (file == nullptr) {
        error = errno;
    }
    return file;
}

}  // namespace speedvane::platform
