#include <windows.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>

#include "platform/native_file.h"
#include "platform/windows/windows_error.h"

namespace speedvane::platform {
namespace {

// Every file is shared for reading, writing and deleting, as POSIX files are: a list being
// converted may be read by others, and renamed to its .old name while it is open.
constexpr DWORD kShareAll = FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE;

// The most one ReadFile or WriteFile call moves.
constexpr std::size_t kLargestTransfer = 1u << 30;

NativeFile checked(const std::filesystem::path& path, HANDLE handle, int& error) {
    if (handle == INVALID_HANDLE_VALUE) {
        error = name_too_long(path) ? ENAMETOOLONG : last_windows_errno();
    }
    return handle;
}

}  // namespace

int close_file(NativeFile file) noexcept {
    return CloseHandle(file) ? 0 : last_windows_errno();
}

NativeFile open_for_reading(const std::filesystem::path& path, int& error) noexcept {
    // A folder opens too (backup semantics), so that the reader says it is a folder.
    return checked(path,
                   CreateFileW(path.c_str(), GENERIC_READ, kShareAll, nullptr, OPEN_EXISTING,
                               FILE_ATTRIBUTE_NORMAL | FILE_FLAG_BACKUP_SEMANTICS, nullptr),
                   error);
}

NativeFile open_entry_no_follow(const std::filesystem::path& path, int& error) noexcept {
    return checked(path,
                   CreateFileW(path.c_str(), GENERIC_READ, kShareAll, nullptr, OPEN_EXISTING,
                               FILE_FLAG_BACKUP_SEMANTICS | FILE_FLAG_OPEN_REPARSE_POINT, nullptr),
                   error);
}

NativeFile create_new_file(const std::filesystem::path& path, bool /*private_file*/,
                           int& error) noexcept {
    // A new file takes the folder's inherited permissions, as every new file on Windows does.
    return checked(path,
                   CreateFileW(path.c_str(), GENERIC_READ | GENERIC_WRITE, kShareAll, nullptr,
                               CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr),
                   error);
}

NativeFile duplicate_file(NativeFile file, int& error) noexcept {
    HANDLE copy = INVALID_HANDLE_VALUE;
    if (!DuplicateHandle(GetCurrentProcess(), file, GetCurrentProcess(), &copy, 0, FALSE,
                         DUPLICATE_SAME_ACCESS)) {
        error = last_windows_errno();
        return kNoFile;
    }
    return copy;
}

bool rewind_file(NativeFile file, int& error) noexcept {
    if (GetFileType(file) != FILE_TYPE_DISK) {
        error = ESPIPE;
        return false;
    }
    LARGE_INTEGER start{};
    if (!SetFilePointerEx(file, start, nullptr, FILE_BEGIN)) {
        error = last_windows_errno();
        return false;
    }
    return true;
}

std::ptrdiff_t read_some(NativeFile file, void* data, std::size_t size, int& error) noexcept {
    DWORD got = 0;
    if (!ReadFile(file, data, static_cast<DWORD>(std::min(size, kLargestTransfer)), &got,
                  nullptr)) {
        const DWORD reason = GetLastError();
        if (reason == ERROR_BROKEN_PIPE || reason == ERROR_HANDLE_EOF) {
            return 0;  // the writing end closed: the end of the data
        }
        error = errno_from_windows_error(reason);
        return -1;
    }
    return static_cast<std::ptrdiff_t>(got);
}

std::ptrdiff_t read_at(NativeFile file, void* data, std::size_t size,
                       std::uint64_t offset) noexcept {
    // A read at an offset moves a synchronous handle's position: it is put back.
    LARGE_INTEGER none{};
    LARGE_INTEGER position{};
    if (!SetFilePointerEx(file, none, &position, FILE_CURRENT)) {
        return -1;
    }
    OVERLAPPED at{};
    at.Offset = static_cast<DWORD>(offset);
    at.OffsetHigh = static_cast<DWORD>(offset >> 32);
    DWORD got = 0;
    const BOOL read =
        ReadFile(file, data, static_cast<DWORD>(std::min(size, kLargestTransfer)), &got, &at);
    const bool at_end = !read && GetLastError() == ERROR_HANDLE_EOF;
    SetFilePointerEx(file, position, nullptr, FILE_BEGIN);
    if (!read && !at_end) {
        return -1;
    }
    return static_cast<std::ptrdiff_t>(got);
}

int write_all(NativeFile file, const void* data, std::size_t size) noexcept {
    const char* next = static_cast<const char*>(data);
    while (size > 0) {
        DWORD put = 0;
        if (!WriteFile(file, next, static_cast<DWORD>(std::min(size, kLargestTransfer)), &put,
                       nullptr)) {
            return last_windows_errno();
        }
        if (put == 0) {
            return EIO;
        }
        next += put;
        size -= put;
    }
    return 0;
}

int flush_to_disk(NativeFile file) noexcept {
    return FlushFileBuffers(file) ? 0 : last_windows_errno();
}

bool reserve_room(NativeFile, std::uint64_t, std::uint64_t) noexcept {
    // Windows reserves room only by lengthening the file (or as allocation size, which a
    // later length change may give back): blocks are written as they come.
    return false;
}

int cut_to_length(NativeFile file, std::uint64_t length) noexcept {
    FILE_END_OF_FILE_INFO end{};
    end.EndOfFile.QuadPart = static_cast<LONGLONG>(length);
    return SetFileInformationByHandle(file, FileEndOfFileInfo, &end, sizeof end)
               ? 0
               : last_windows_errno();
}

std::FILE* open_stdio_for_reading(const std::filesystem::path& path, int& error) noexcept {
    errno = 0;
    // "N": not inherited by programs this one starts, as O_CLOEXEC on POSIX systems.
    std::FILE* file = _wfopen(path.c_str(), L"rbN");
    if (file == nullptr) {
        error = errno != 0 ? errno : EIO;
    }
    return file;
}

}  // namespace speedvane::platform
