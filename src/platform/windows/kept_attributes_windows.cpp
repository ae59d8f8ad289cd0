#include <windows.h>

#include "platform/kept_attributes.h"

namespace speedvane::platform {
namespace {

// What a user or another program sets on a file and expects a saved file to keep. Read-only
// is not among them: a read-only file is refused before it would be replaced.
constexpr DWORD kKept = FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM | FILE_ATTRIBUTE_ARCHIVE |
                        FILE_ATTRIBUTE_NOT_CONTENT_INDEXED;

}  // namespace

std::optional<KeptAttributes> attributes_of_regular_file(
    const std::filesystem::path& path) noexcept {
    const DWORD attributes = GetFileAttributesW(path.c_str());
    if (attributes == INVALID_FILE_ATTRIBUTES ||
        (attributes & (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_REPARSE_POINT)) != 0) {
        return std::nullopt;
    }
    return KeptAttributes{attributes & kKept};
}

void give_attributes(NativeFile file, const KeptAttributes& attributes) noexcept {
    FILE_BASIC_INFO information{};
    // Times of zero are left as they are; attributes of zero would be too, so NORMAL stands
    // for none.
    information.FileAttributes =
        attributes.attributes != 0 ? attributes.attributes : FILE_ATTRIBUTE_NORMAL;
    SetFileInformationByHandle(file, FileBasicInfo, &information, sizeof information);
}

bool is_fixed_in_place(NativeFile) noexcept {
    return false;
}

}  // namespace speedvane::platform
