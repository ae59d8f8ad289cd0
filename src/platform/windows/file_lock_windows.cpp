#include <windows.h>

#include "platform/file_lock.h"

namespace speedvane::platform {
namespace {

// The locked byte: far beyond the end of any file, so that the lock never stops a read or a
// write of the file's data (a Windows lock is mandatory for the range it covers), and the
// same for every copy of the program.
constexpr DWORD kLockOffsetHigh = 0x7FFFFFFF;
constexpr DWORD kLockOffsetLow = 0xFFFFFFFE;

}  // namespace

LockOutcome try_lock_exclusively(NativeFile file) noexcept {
    OVERLAPPED at{};
    at.Offset = kLockOffsetLow;
    at.OffsetHigh = kLockOffsetHigh;
    if (LockFileEx(file, LOCKFILE_EXCLUSIVE_LOCK | LOCKFILE_FAIL_IMMEDIATELY, 0, 1, 0, &at)) {
        return LockOutcome::Locked;
    }
    const DWORD reason = GetLastError();
    return reason == ERROR_LOCK_VIOLATION || reason == ERROR_IO_PENDING ? LockOutcome::HeldElsewhere
                                                                        : LockOutcome::Unsupported;
}

}  // namespace speedvane::platform
