#pragma once

#include <filesystem>

#include "platform/path_argument.h"

namespace speedvane::platform {

// Gives the file at from the name to in one step: an existing file at to is replaced, never
// deleted first, so that the name names the old file or the new one at every moment. Both
// names are in the same folder. On Windows MoveFileExW, with write-through so that the new
// name is on the disk when it returns. 0 or the errno.
int replace_by_rename(const std::filesystem::path& from, const std::filesystem::path& to) noexcept;
template <typename A, typename B>
requires AnyText<A, B>
int replace_by_rename(const A&, const B&) = delete;

// Swaps two names of one folder in one step: each then names what the other named, and at
// no moment is either missing (Linux renameat2 with RENAME_EXCHANGE; on Windows three
// renames, each undone when a later one fails, second missing for a moment between them). 0
// or the errno; ENOSYS or EINVAL where the system or the file system has no such exchange.
int exchange_names(const std::filesystem::path& first,
                   const std::filesystem::path& second) noexcept;
template <typename A, typename B>
requires AnyText<A, B>
int exchange_names(const A&, const B&) = delete;

// Gives the file at from the name to only while to is free: 0, EEXIST when it is taken, or
// another errno. Where the system cannot rename without replacing (renameat2 with
// RENAME_NOREPLACE), a hard link and the removal of from do the same.
int rename_to_free_name(const std::filesystem::path& from,
                        const std::filesystem::path& to) noexcept;
template <typename A, typename B>
requires AnyText<A, B>
int rename_to_free_name(const A&, const B&) = delete;

// Removes the file; 0 or the errno.
int remove_file(const std::filesystem::path& path) noexcept;
template <Text T>
int remove_file(const T&) = delete;

}  // namespace speedvane::platform
