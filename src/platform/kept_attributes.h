#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>

#include "platform/file_descriptor.h"
#include "platform/native_file.h"
#include "platform/path_argument.h"

namespace speedvane::platform {

// What a file that replaces another takes over from it, so that a private file stays
// private: on POSIX systems the permission bits, the owner and the group; on Windows the
// file attributes (hidden, archive, not content-indexed, ...), the folder's permissions
// being inherited as for any new file.
struct KeptAttributes {
#if defined(_WIN32)
    std::uint32_t attributes = 0;
#else
    std::uint32_t mode = 0;
    std::uint32_t owner = 0;
    std::uint32_t group = 0;
#endif
};

// The attributes of the regular file at path, a link not followed; nullopt for anything else.
std::optional<KeptAttributes> attributes_of_regular_file(
    const std::filesystem::path& path) noexcept;
template <Text T>
std::optional<KeptAttributes> attributes_of_regular_file(const T&) = delete;

// Gives the open new file the attributes; where the owner may not be given, the file keeps at
// least the group where that may be, else its writer's own, as any new file of theirs.
void give_attributes(NativeFile file, const KeptAttributes& attributes) noexcept;

// True for a file that no rename may replace or move: immutable or append-only (chattr +i,
// +a). Windows has no such flag apart from read-only, which the callers check themselves.
bool is_fixed_in_place(NativeFile file) noexcept;

// The same for the entry at path, a link not followed; false for an entry that cannot be
// opened, which leaves its error to the rename that follows.
inline bool is_fixed_in_place(const std::filesystem::path& path) noexcept {
    int error_number = 0;
    const platform::FileDescriptor file(open_entry_no_follow(path, error_number));
    return file && is_fixed_in_place(file.get());
}
template <Text T>
bool is_fixed_in_place(const T&) = delete;

}  // namespace speedvane::platform
