#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>

#include "platform/file_descriptor.h"

namespace speedvane::gps_unit {

// What a copy onto a unit asks of the operating system, one call a step, so that tests can
// fail any step as a full, read-only or pulled-out unit would (the technique of a failing
// device). Every call throws a Failure whose description ends with the system's reason ("No
// space left on device").
class VolumeCalls {
  public:
    virtual ~VolumeCalls() = default;

    // Bytes an ordinary program may still write on the volume that holds folder.
    virtual std::uint64_t available_bytes(const std::filesystem::path& folder) = 0;
    // The size of an allocation unit there: a file takes whole units.
    virtual std::uint64_t allocation_unit(const std::filesystem::path& folder) = 0;
    // Creates folder and missing folders above it, each flushed into its parent.
    virtual void create_folders(const std::filesystem::path& folder) = 0;
    // Removes the temporary files beside target that copies killed mid-way (a power cut, kill
    // -9) left there and that no running copy holds; nothing else. Returns how many it removed.
    virtual std::size_t remove_abandoned_temporaries(
        const std::filesystem::path& target) noexcept = 0;
    // Creates file, which must not exist, locks it, writes bytes and forces them onto the
    // device before it is closed. Returns the file's lock: while it is held, the file is one a
    // running copy is at work on, which remove_abandoned_temporaries leaves alone.
    virtual platform::FileDescriptor write_new_file(const std::filesystem::path& file,
                                                    std::string_view bytes) = 0;
    // Reads file whole from the device, not from the system's cache of it where the system
    // can drop that first. Reads at most max_bytes + 1 bytes.
    virtual std::string read_file(const std::filesystem::path& file, std::uint64_t max_bytes) = 0;
    // Renames from onto to in one step, replacing a file there.
    virtual void rename(const std::filesystem::path& from, const std::filesystem::path& to) = 0;
    // Forces a folder's entries (a new name, a rename) onto the device.
    virtual void flush_folder(const std::filesystem::path& folder) = 0;
    // Removes a file; false when it could not be removed (a unit pulled out).
    virtual bool remove(const std::filesystem::path& file) noexcept = 0;
};

// The calls of this system, through the platform layer (platform/native_file.h,
// platform/volume.h).
VolumeCalls& system_volume_calls();

}  // namespace speedvane::gps_unit
