#pragma once

#include <cstdint>
#include <filesystem>

#include "platform/native_file.h"

namespace speedvane::platform {

// What a copy onto a removable volume (a GPS unit) needs beyond the file calls of
// native_file.h. Errors are errno values, as there.

// The bytes an ordinary program may still write on the volume that holds folder, and the
// size of its allocation unit (a file takes whole units). False, with error set, when the
// system cannot tell.
bool volume_space(const std::filesystem::path& folder, std::uint64_t& available,
                  std::uint64_t& allocation_unit, int& error) noexcept;

// Creates one folder; 0, or the errno (EEXIST when the name is taken).
int create_folder(const std::filesystem::path& folder) noexcept;

// Forces a folder's entries (a new name, a rename) onto the disk; 0 or the errno. 0 where the
// file system cannot flush a folder and where the rename itself waits for the disk (Windows'
// write-through rename).
int flush_folder(const std::filesystem::path& folder) noexcept;

// Asks the system to drop its cached pages of a file whose data was forced to the disk, so
// that the next read comes from the device; where the system offers no such request, reads
// may be served from the cache.
void drop_cached_pages(NativeFile file) noexcept;

}  // namespace speedvane::platform
