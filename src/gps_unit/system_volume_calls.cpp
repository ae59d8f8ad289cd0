// The copy's calls on the running system, through the platform layer: the volume's free space
// (statvfs, GetDiskFreeSpaceExW), a new file created exclusively, written, forced to the disk
// and closed with its result checked, its cached pages dropped before the read back, a rename
// in one step (with write-through on Windows) and the folder flushed after it. The temporary
// file is locked as the program's other temporary files are, and its leftovers are removed by
// the same rule (common/temporary_file_transaction.h).
#include <cerrno>
#include <optional>
#include <string>
#include <system_error>

#include "common/failure.h"
#include "common/temporary_file_transaction.h"
#include "gps_unit/shown_path.h"
#include "gps_unit/volume_calls.h"
#include "platform/atomic_replace.h"
#include "platform/file_descriptor.h"
#include "platform/file_identity.h"
#include "platform/file_lock.h"
#include "platform/native_file.h"
#include "platform/volume.h"

namespace speedvane::gps_unit {

namespace {

FailureKind kind_of(int error) {
    return error == EACCES || error == EROFS || error == EPERM ? FailureKind::AccessDenied
                                                               : FailureKind::WriteError;
}

[[noreturn]] void fail(FailureKind kind, const std::string& what, int error) {
    throw Failure(kind, what + ": " + system_error_text(error)).with_system_error(error);
}

class SystemVolumeCalls final : public VolumeCalls {
  public:
    std::uint64_t available_bytes(const std::filesystem::path& folder) override {
        return space_of(folder).available;
    }

    std::uint64_t allocation_unit(const std::filesystem::path& folder) override {
        return space_of(folder).unit;
    }

    void create_folders(const std::filesystem::path& folder) override {
        std::error_code error;
        if (folder.empty() || std::filesystem::is_directory(folder, error)) {
            return;
        }
        if (folder.has_relative_path() && folder.parent_path() != folder) {
            create_folders(folder.parent_path());
        }
        if (const int created = platform::create_folder(folder);
            created != 0 && created != EEXIST) {
            fail(kind_of(created), "cannot create the folder " + shown(folder), created);
        }
        if (const int flushed = platform::flush_folder(folder.parent_path()); flushed != 0) {
            fail(FailureKind::WriteError, "cannot flush the folder " + shown(folder.parent_path()),
                 flushed);
        }
    }

    std::size_t remove_abandoned_temporaries(
        const std::filesystem::path& target) noexcept override {
        return speedvane::remove_abandoned_temporaries(target);
    }

    platform::FileDescriptor write_new_file(const std::filesystem::path& file,
                                            std::string_view bytes) override {
        int error = 0;
        platform::FileDescriptor out(
            platform::create_new_file(file, /*private_file=*/false, error));
        if (out.get() == platform::kNoFile) {
            fail(kind_of(error), "cannot create " + shown(file), error);
        }
        platform::FileDescriptor lock = lock_new_file(out, file);
        if (const int wrote = platform::write_all(out.get(), bytes.data(), bytes.size());
            wrote != 0) {
            fail(FailureKind::WriteError, "cannot write " + shown(file), wrote);
        }
        if (const int flushed = platform::flush_to_disk(out.get()); flushed != 0) {
            fail(FailureKind::WriteError, "cannot write " + shown(file) + " to the unit", flushed);
        }
        // On some file systems (FAT over USB, FUSE) the last write error shows only here.
        if (const int closed = out.close(); closed != 0) {
            fail(FailureKind::WriteError, "cannot write " + shown(file), closed);
        }
        return lock;
    }

    std::string read_file(const std::filesystem::path& file, std::uint64_t max_bytes) override {
        int error = 0;
        platform::FileDescriptor in(platform::open_for_reading(file, error));
        if (in.get() == platform::kNoFile) {
            fail(FailureKind::ReadError, "cannot read back " + shown(file), error);
        }
        platform::drop_cached_pages(in.get());
        std::string bytes;
        char block[65536];
        for (;;) {
            const std::ptrdiff_t got = platform::read_some(in.get(), block, sizeof block, error);
            if (got < 0) {
                fail(FailureKind::ReadError, "cannot read back " + shown(file), error);
            }
            if (got == 0) {
                break;
            }
            bytes.append(block, static_cast<std::size_t>(got));
            if (bytes.size() > max_bytes) {
                break;
            }
        }
        return bytes;
    }

    void rename(const std::filesystem::path& from, const std::filesystem::path& to) override {
        if (const int error = platform::replace_by_rename(from, to); error != 0) {
            fail(kind_of(error), "cannot rename " + shown(from) + " to " + shown(to.filename()),
                 error);
        }
    }

    void flush_folder(const std::filesystem::path& folder) override {
        if (const int error = platform::flush_folder(folder); error != 0) {
            fail(FailureKind::WriteError, "cannot flush the folder " + shown(folder), error);
        }
    }

    bool remove(const std::filesystem::path& file) noexcept override {
        const int error = platform::remove_file(file);
        return error == 0 || error == ENOENT;
    }

  private:
    // The lock is taken at once, and the name checked to be still this file's: another copy
    // tidying the folder could have taken and removed the file in between. Where the file
    // system has no locks, the file goes unlocked, and no copy ever removes it as a leftover.
    static platform::FileDescriptor lock_new_file(const platform::FileDescriptor& file,
                                                  const std::filesystem::path& path) {
        if (platform::try_lock_exclusively(file.get()) == platform::LockOutcome::HeldElsewhere) {
            throw Failure(FailureKind::WriteError,
                          "cannot create " + shown(path) + ": another copy of Speedvane took it");
        }
        int error = 0;
        const std::optional<platform::FileIdentity> opened = platform::identity_of(file.get());
        const std::optional<platform::FileIdentity> named =
            platform::entry_identity_at(path, error);
        if (!opened || !named || !opened->same_file_as(*named)) {
            throw Failure(FailureKind::WriteError,
                          "cannot create " + shown(path) + ": another copy of Speedvane took it");
        }
        platform::FileDescriptor lock(platform::duplicate_file(file.get(), error));
        if (!lock) {
            fail(FailureKind::WriteError, "cannot create " + shown(path), error);
        }
        return lock;
    }

    struct Space {
        std::uint64_t available = 0;
        std::uint64_t unit = 0;
    };
    static Space space_of(const std::filesystem::path& folder) {
        Space space;
        int error = 0;
        if (!platform::volume_space(folder, space.available, space.unit, error)) {
            fail(FailureKind::ReadError, "cannot tell the free space of " + shown(folder), error);
        }
        return space;
    }
};

}  // namespace

VolumeCalls& system_volume_calls() {
    static SystemVolumeCalls calls;
    return calls;
}

}  // namespace speedvane::gps_unit
