#include <windows.h>

#include <cerrno>

#include "platform/file_descriptor.h"
#include "platform/file_identity.h"
#include "platform/windows/windows_error.h"

namespace speedvane::platform {
namespace {

constexpr DWORD kShareAll = FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE;

std::uint64_t joined(DWORD high, DWORD low) {
    return (static_cast<std::uint64_t>(high) << 32) | low;
}

std::optional<FileIdentity> identity_opened(const std::filesystem::path& path, DWORD flags,
                                            int& error) {
    // No access asked but the attributes: a file open elsewhere without sharing is told too.
    const platform::FileDescriptor file(CreateFileW(path.c_str(), FILE_READ_ATTRIBUTES, kShareAll,
                                                    nullptr, OPEN_EXISTING,
                                                    FILE_FLAG_BACKUP_SEMANTICS | flags, nullptr));
    if (!file) {
        error = last_windows_errno();
        return std::nullopt;
    }
    // A removed file that is still open elsewhere keeps its name until it is closed (unless
    // the file system removes names at once, as NTFS does since Windows 10): it is gone.
    FILE_STANDARD_INFO standard{};
    if (GetFileInformationByHandleEx(file.get(), FileStandardInfo, &standard, sizeof standard) &&
        standard.DeletePending) {
        error = ENOENT;
        return std::nullopt;
    }
    std::optional<FileIdentity> identity = identity_of(file.get());
    if (!identity) {
        error = last_windows_errno();
    }
    return identity;
}

}  // namespace

EntryKind kind_of(NativeFile file) noexcept {
    BY_HANDLE_FILE_INFORMATION information{};
    if (GetFileType(file) != FILE_TYPE_DISK || !GetFileInformationByHandle(file, &information)) {
        return EntryKind::Other;
    }
    if ((information.dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0) {
        return EntryKind::Other;
    }
    return (information.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0 ? EntryKind::Folder
                                                                          : EntryKind::RegularFile;
}

std::optional<FileIdentity> identity_of(NativeFile file) noexcept {
    BY_HANDLE_FILE_INFORMATION information{};
    if (!GetFileInformationByHandle(file, &information)) {
        return std::nullopt;
    }
    // The last write time counts 100 ns steps.
    return FileIdentity{
        information.dwVolumeSerialNumber,
        joined(information.nFileIndexHigh, information.nFileIndexLow),
        joined(information.nFileSizeHigh, information.nFileSizeLow),
        static_cast<std::int64_t>(joined(information.ftLastWriteTime.dwHighDateTime,
                                         information.ftLastWriteTime.dwLowDateTime)) *
            100};
}

std::optional<FileIdentity> identity_at(const std::filesystem::path& path, int& error) noexcept {
    return identity_opened(path, 0, error);
}

std::optional<FileIdentity> entry_identity_at(const std::filesystem::path& path,
                                              int& error) noexcept {
    return identity_opened(path, FILE_FLAG_OPEN_REPARSE_POINT, error);
}

EntryKind entry_kind_at(const std::filesystem::path& path, int& error) noexcept {
    // A name longer than any file system takes is not merely missing: it can never be made.
    if (name_too_long(path)) {
        error = ENAMETOOLONG;
        return EntryKind::Other;
    }
    const DWORD attributes = GetFileAttributesW(path.c_str());
    if (attributes == INVALID_FILE_ATTRIBUTES) {
        const DWORD reason = GetLastError();
        if (reason == ERROR_FILE_NOT_FOUND || reason == ERROR_PATH_NOT_FOUND) {
            return EntryKind::Missing;
        }
        error = errno_from_windows_error(reason);
        return EntryKind::Other;
    }
    if ((attributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0) {
        return EntryKind::Other;
    }
    return (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0 ? EntryKind::Folder
                                                        : EntryKind::RegularFile;
}

}  // namespace speedvane::platform
