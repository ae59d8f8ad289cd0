#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>

#include "platform/native_file.h"
#include "platform/path_argument.h"

namespace speedvane::platform {

// What tells one file from another and a file from itself after a change: the device (on
// Windows the volume's serial number) and the file's number on it (inode, file index), its
// size and the time of its last change in nanoseconds.
struct FileIdentity {
    std::uint64_t device = 0;
    std::uint64_t index = 0;
    std::uint64_t size = 0;
    std::int64_t modified = 0;

    bool same_file_as(const FileIdentity& other) const {
        return device == other.device && index == other.index;
    }
    bool unchanged_since(const FileIdentity& earlier) const {
        return same_file_as(earlier) && size == earlier.size && modified == earlier.modified;
    }
};

// The kind of entry a name stands for, the name's last link not followed.
enum class EntryKind { Missing, RegularFile, Folder, Other };

// The kind of an open file (Other when the system cannot tell).
EntryKind kind_of(NativeFile file) noexcept;

// The identity of an open file; nullopt when the system cannot tell it.
std::optional<FileIdentity> identity_of(NativeFile file) noexcept;

// The identity of the file a path names, links followed; nullopt with error set on failure
// (ENOENT when there is no such file).
std::optional<FileIdentity> identity_at(const std::filesystem::path& path, int& error) noexcept;
template <Text T>
std::optional<FileIdentity> identity_at(const T&, int&) = delete;

// The identity of the entry a path names itself, a last link not followed.
std::optional<FileIdentity> entry_identity_at(const std::filesystem::path& path,
                                              int& error) noexcept;
template <Text T>
std::optional<FileIdentity> entry_identity_at(const T&, int&) = delete;

// The kind of entry at path (a link is Other); Missing also when a folder on the way is
// missing. Any other failure sets error and answers Other.
EntryKind entry_kind_at(const std::filesystem::path& path, int& error) noexcept;
template <Text T>
EntryKind entry_kind_at(const T&, int&) = delete;

}  // namespace speedvane::platform
