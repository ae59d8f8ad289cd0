// The copy's system calls on Windows: GetDiskFreeSpaceExW for the free space, CreateFileW with
// CREATE_NEW, WriteFile and FlushFileBuffers for the new file, and MoveFileExW with
// MOVEFILE_WRITE_THROUGH, which returns only once the rename is on the device, so that a
// folder needs no flush of its own. Windows keeps no way for a program to drop the cached
// pages of a file, so the read back may be served from the cache.
#include <windows.h>

#include <algorithm>
#include <string>

#include "common/failure.h"
#include "common/file_descriptor.h"
#include "common/path_text.h"
#include "gps_unit/volume_calls.h"
#include "platform/windows/windows_error.h"

namespace speedvane::gps_unit {

namespace {

std::string shown(const std::filesystem::path& path) {
    return "'" + utf8_from_path(path) + "'";
}

// Never returns, so callers need no path after it. The thrown text is what, a colon and the
// system's wording of the error from platform::last_windows_errno.
[[noreturn]] void fail(FailureKind kind, const std::string& what) {
    throw Failure(kind, what + ": " + system_error_text(platform::last_windows_errno()));
}

// Reads the thread's last error, so it means something only after a Windows call that failed. A
// write-protected card counts as AccessDenied just like refused rights; anything else, a full disk
// for instance, is a WriteError.
FailureKind kind_of_last_error() {
    const DWORD error = GetLastError();
    return error == ERROR_ACCESS_DENIED || error == ERROR_WRITE_PROTECT ? FailureKind::AccessDenied
                                                                        : FailureKind::WriteError;
}

// Keeps no state between calls, so one object can serve every caller. Failures are thrown as
// Failure through fail, except in remove, which is noexcept and answers false.
class WindowsVolumeCalls final : public VolumeCalls {
  public:
    std::uint64_t available_bytes(const std::filesystem::path& folder) override {
        ULARGE_INTEGER available{};
        // The second argument receives the bytes open to the calling user, which a disk quota can
        // make fewer than the volume's free bytes. The two totals are not asked for.
        if (!GetDiskFreeSpaceExW(folder.c_str(), &available, nullptr, nullptr)) {
            fail(FailureKind::ReadError, "cannot tell the free space of " + shown(folder));
        }
        return available.QuadPart;
    }

    std::uint64_t allocation_unit(const std::filesystem::path& folder) override {
        wchar_t volume[MAX_PATH + 1] = {};
        DWORD sectors = 0;
        DWORD bytes = 0;
        DWORD free_clusters = 0;
        DWORD clusters = 0;
        // GetDiskFreeSpaceW wants the root of a volume, so the mount point that holds the folder
        // is looked up first.
        if (!GetVolumePathNameW(folder.c_str(), volume, MAX_PATH) ||
            !GetDiskFreeSpaceW(volume, &sectors, &bytes, &free_clusters, &clusters)) {
            fail(FailureKind::ReadError, "cannot tell the free space of " + shown(folder));
        }
        // The cluster size: 8 sectors of 512 bytes give 4096. Widening before the multiplication
        // keeps the product from wrapping at 32 bits, and a product of zero is answered as 512, so
        // the result is never zero.
        const std::uint64_t unit = static_cast<std::uint64_t>(sectors) * bytes;
        return unit > 0 ? unit : 512;
    }

    void create_folders(const std::filesystem::path& folder) override {
        std::error_code error;
        // Ends the recursion at the nearest folder that exists. The form with an error code does
        // not throw; a look that fails counts as no folder, and creation is then tried.
        if (folder.empty() || std::filesystem::is_directory(folder, error)) {
            return;
        }
        if (folder.has_relative_path() && folder.parent_path() != folder) {
            create_folders(folder.parent_path());
        }
        // A folder that has appeared since the look above is accepted. So is a path ending in a
        // separator, whose parent step has just made the same folder.
        if (!CreateDirectoryW(folder.c_str(), nullptr) && GetLastError() != ERROR_ALREADY_EXISTS) {
            fail(kind_of_last_error(), "cannot create the folder " + shown(folder));
        }
    }

    void write_new_file(const std::filesystem::path& file, std::string_view bytes) override {
        // The share mode of 0 keeps other opens out until the handle is closed, and CREATE_NEW
        // fails on a taken name, so existing data is never overwritten.
        FileDescriptor out(CreateFileW(file.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW,
                                       FILE_ATTRIBUTE_NORMAL, nullptr));
        if (!out) {
            fail(kind_of_last_error(), "cannot create " + shown(file));
        }
        std::size_t at = 0;
        while (at < bytes.size()) {
            // Pieces of at most 1 MiB always fit the DWORD that WriteFile takes: 2.5 MiB goes out
            // as 1, 1 and 0.5 MiB. Empty bytes skip the loop and leave an empty file.
            const DWORD piece =
                static_cast<DWORD>(std::min<std::size_t>(bytes.size() - at, 1 << 20));
            DWORD wrote = 0;
            // A write that succeeds with no bytes counts as a failure, since at would not advance
            // and the loop would never end.
            if (!WriteFile(out.get(), bytes.data() + at, piece, &wrote, nullptr) || wrote == 0) {
                fail(FailureKind::WriteError, "cannot write " + shown(file));
            }
            at += wrote;
        }
        if (!FlushFileBuffers(out.get())) {
            fail(FailureKind::WriteError, "cannot write " + shown(file) + " to the unit");
        }
        // Closed by hand because the result is needed here; a destructor could not report it.
        if (out.close() != 0) {
            fail(FailureKind::WriteError, "cannot write " + shown(file));
        }
    }

    std::string read_file(const std::filesystem::path& file, std::uint64_t max_bytes) override {
        FileDescriptor in(CreateFileW(file.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr,
                                      OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
        if (!in) {
            fail(FailureKind::ReadError, "cannot read back " + shown(file));
        }
        std::string bytes;
        char block[65536];
        for (;;) {
            DWORD got = 0;
            if (!ReadFile(in.get(), block, sizeof block, &got, nullptr)) {
                fail(FailureKind::ReadError, "cannot read back " + shown(file));
            }
            if (got == 0) {
                break;
            }
            bytes.append(block, got);
            // Stops a file that is larger than expected from being read whole. The check follows
            // the append, so the result may pass max_bytes by up to one block: with a limit of
            // 100, a file of 70000 bytes gives 65536. A size above max_bytes thus tells the caller
            // that the file was too long.
            if (bytes.size() > max_bytes) {
                break;
            }
        }
        return bytes;
    }

    void rename(const std::filesystem::path& from, const std::filesystem::path& to) override {
        if (!MoveFileExW(from.c_str(), to.c_str(),
                         MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH)) {
            fail(kind_of_last_error(),
                 "cannot rename " + shown(from) + " to " + shown(to.filename()));
        }
    }

    void flush_folder(const std::filesystem::path&) override {}

    bool remove(const std::filesystem::path& file) noexcept override {
        // A file that is already gone counts as removed, so a repeated removal still answers true.
        return DeleteFileW(file.c_str()) || GetLastError() == ERROR_FILE_NOT_FOUND;
    }
};

}  // namespace

// The object is made at the first call and lives until the program ends; callers get a reference
// and must not delete it.
VolumeCalls& system_volume_calls() {
    static WindowsVolumeCalls calls;
    return calls;
}

}  // namespace speedvane::gps_unit
