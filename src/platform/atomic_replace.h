#pragma once

#include <filesystem>

namespace speedvane::platform {

// Gives the file at from the name to in one step: an existing file at to is replaced, never
// deleted first, so that the name names the old file or the new one at every moment. Both
// names are in the same folder. On Windows MoveFileExW, with write-through so that the new
// name is on the disk when it returns. 0 or the errno.
int replace_by_rename(const std::filesystem::path& from, const std::filesystem::path& to) noexcept;

// Removes the file; 0 or the errno.
int remove_file(const std::filesystem::path& path) noexcept;

}  // namespace speedvane::platform
