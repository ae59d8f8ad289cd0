// The copy's system calls on POSIX: statvfs for the free space, open with O_EXCL, write,
// fsync and close for the new file, posix_fadvise to drop the cached pages before the read
// back, rename(2), and fsync on the folder for its entries.
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>

#include <cerrno>

#include "common/failure.h"
#include "common/file_descriptor.h"
#include "gps_unit/volume_calls.h"

namespace speedvane::gps_unit {

namespace {

std::string shown(const std::filesystem::path& path) {
    return "'" + path.string() + "'";
}

[[noreturn]] void fail(FailureKind kind, const std::string& what, int error_number) {
    throw Failure(kind, what + ": " + system_error_text(error_number));
}

// A new or renamed entry belongs to the folder, and fsync on the file alone need not bring it to
// the medium, so the folder gets its own flush.
void flush_folder_of(const std::filesystem::path& folder) {
    FileDescriptor descriptor(::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (!descriptor) {
        fail(FailureKind::WriteError, "cannot open the folder " + shown(folder), errno);
    }
    // Some file systems cannot flush a folder (EINVAL); their entries are then written with
    // the files.
    if (::fsync(descriptor.get()) != 0 && errno != EINVAL && errno != EROFS) {
        fail(FailureKind::WriteError, "cannot flush the folder " + shown(folder), errno);
    }
}

// Keeps no state between calls. write_new_file and rename leave the folder's entry unflushed, so a
// caller that needs it to last calls flush_folder afterwards; create_folders flushes for itself.
class PosixVolumeCalls final : public VolumeCalls {
  public:
    std::uint64_t available_bytes(const std::filesystem::path& folder) override {
        struct statvfs volume {};
        if (::statvfs(folder.c_str(), &volume) != 0) {
            fail(FailureKind::ReadError, "cannot tell the free space of " + shown(folder), errno);
        }
        // f_bavail counts the blocks open to unprivileged users, in units of f_frsize: 1000 blocks
        // of 4096 bytes are 4096000 bytes. The cast comes before the product so that it is
        // computed in 64 bits.
        return static_cast<std::uint64_t>(volume.f_bavail) * volume.f_frsize;
    }

    std::uint64_t allocation_unit(const std::filesystem::path& folder) override {
        struct statvfs volume {};
        if (::statvfs(folder.c_str(), &volume) != 0) {
            fail(FailureKind::ReadError, "cannot tell the free space of " + shown(folder), errno);
        }
        // Never returns 0, so a caller can divide by the result.
        return volume.f_frsize > 0 ? volume.f_frsize : 512;
    }

    void create_folders(const std::filesystem::path& folder) override {
        std::error_code error;
        // An existing folder ends the recursion. The overload with an error code does not throw
        // when the look fails; the mkdir below then reports the reason.
        if (folder.empty() || std::filesystem::is_directory(folder, error)) {
            return;
        }
        // Parents come first: for "/a/b/c" with only "/a" present, "/a/b" is made and then
        // "/a/b/c". The root has no relative path, which stops the climb.
        if (folder.has_relative_path() && folder.parent_path() != folder) {
            create_folders(folder.parent_path());
        }
        // EEXIST is no failure here, as another process may have made the folder since the look
        // above.
        if (::mkdir(folder.c_str(), 0777) != 0 && errno != EEXIST) {
            fail(errno == EACCES || errno == EROFS || errno == EPERM ? FailureKind::AccessDenied
                                                                     : FailureKind::WriteError,
                 "cannot create the folder " + shown(folder), errno);
        }
        // The new folder's entry lies in its parent, so that is what gets flushed, once for each
        // level made.
        flush_folder_of(folder.parent_path());
    }

    // O_EXCL makes an existing file a failure instead of overwriting it. A failure after the open
    // leaves the partly written file in place, for the caller to remove.
    void write_new_file(const std::filesystem::path& file, std::string_view bytes) override {
        FileDescriptor descriptor(
            ::open(file.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, 0666));
        if (!descriptor) {
            fail(errno == EACCES || errno == EROFS || errno == EPERM ? FailureKind::AccessDenied
                                                                     : FailureKind::WriteError,
                 "cannot create " + shown(file), errno);
        }
        std::size_t at = 0;
        // write may take fewer bytes than it was given: if 60 of 100 go out, the next turn starts
        // at 60 with 40 left. A call interrupted by a signal is simply repeated.
        while (at < bytes.size()) {
            const ssize_t wrote = ::write(descriptor.get(), bytes.data() + at, bytes.size() - at);
            if (wrote < 0) {
                if (errno == EINTR) {
                    continue;
                }
                fail(FailureKind::WriteError, "cannot write " + shown(file), errno);
            }
            at += static_cast<std::size_t>(wrote);
        }
        // write succeeds once the bytes are in the page cache; a device that fails later shows it
        // here. read_file relies on this flush too, since pages not yet written out cannot be
        // dropped.
        if (::fsync(descriptor.get()) != 0) {
            fail(FailureKind::WriteError, "cannot write " + shown(file) + " to the unit", errno);
        }
        // Closed by hand because close can report a late write error, which a destructor could not
        // pass on.
        if (const int error_number = descriptor.close(); error_number != 0) {
            fail(FailureKind::WriteError, "cannot write " + shown(file), error_number);
        }
    }

    std::string read_file(const std::filesystem::path& file, std::uint64_t max_bytes) override {
        FileDescriptor descriptor(::open(file.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW));
        if (!descriptor) {
            fail(FailureKind::ReadError, "cannot read back " + shown(file), errno);
        }
        // The pages are clean after fsync, so they can go, and the read below reaches the
        // device. Where the system keeps them anyway, the read checks the cache alone.
        ::posix_fadvise(descriptor.get(), 0, 0, POSIX_FADV_DONTNEED);
        std::string bytes;
        char block[65536];
        for (;;) {
            const ssize_t got = ::read(descriptor.get(), block, sizeof block);
            if (got < 0) {
                if (errno == EINTR) {
                    continue;
                }
                fail(FailureKind::ReadError, "cannot read back " + shown(file), errno);
            }
            if (got == 0) {
                break;
            }
            bytes.append(block, static_cast<std::size_t>(got));
            // Stops a needlessly long read, but does not cut the result: with max_bytes 100, a
            // file of 200 bytes comes back as 200. A result longer than max_bytes therefore means
            // that the file is larger than allowed.
            if (bytes.size() > max_bytes) {
                break;
            }
        }
        return bytes;
    }

    void rename(const std::filesystem::path& from, const std::filesystem::path& to) override {
        // An existing target is replaced in one step. Both paths must lie on the same file system,
        // or the call fails.
        if (::rename(from.c_str(), to.c_str()) != 0) {
            fail(errno == EACCES || errno == EROFS || errno == EPERM ? FailureKind::AccessDenied
                                                                     : FailureKind::WriteError,
                 "cannot rename " + shown(from) + " to " + shown(to.filename()), errno);
        }
    }

    void flush_folder(const std::filesystem::path& folder) override { flush_folder_of(folder); }

    bool remove(const std::filesystem::path& file) noexcept override {
        // A file that is already gone counts as removed, so cleanup need not know whether it was
        // ever created. Failure is a false, not an exception.
        return ::unlink(file.c_str()) == 0 || errno == ENOENT;
    }
};

}  // namespace

VolumeCalls& system_volume_calls() {
    // Built on the first call and shared by all callers, which works because the object has no
    // data of its own.
    static PosixVolumeCalls calls;
    return calls;
}

}  // namespace speedvane::gps_unit
