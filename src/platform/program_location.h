#pragma once

#include <filesystem>

#include "platform/path_argument.h"

namespace speedvane::platform {

// The full path of the running executable, links resolved (/proc/self/exe; on Windows
// GetModuleFileNameW, longer than MAX_PATH where Windows allows long paths); empty when the
// system cannot tell. The system's own text of a path (UTF-16 on Windows) rather than a
// std::filesystem::path: speedvane.com has no other use for std::filesystem, and a path
// object would link its library code, locales and all, into that small program.
std::filesystem::path::string_type executable_path();

// The folder of the running executable; empty when the system cannot tell.
inline std::filesystem::path executable_folder() {
    return std::filesystem::path(executable_path()).parent_path();
}

// Creates one folder readable by its owner alone (on Windows the folder's permissions are
// inherited); 0, or the errno (EEXIST when the name is taken).
int create_private_folder(const std::filesystem::path& path) noexcept;
template <Text T>
int create_private_folder(const T&) = delete;

// True when the name is taken by anything, a broken link included. Any answer but "no such
// entry" counts as taken, so that a folder that cannot be searched is reported by the read
// instead of being passed over in silence.
bool entry_exists(const std::filesystem::path& path) noexcept;
template <Text T>
bool entry_exists(const T&) = delete;

// The longest file name the folder takes, in the bytes (POSIX) or UTF-16 units (Windows) of
// a name.
std::size_t longest_file_name(const std::filesystem::path& folder) noexcept;
template <Text T>
std::size_t longest_file_name(const T&) = delete;

}  // namespace speedvane::platform
