#pragma once

#include "platform/native_file.h"

namespace speedvane::platform {

enum class LockOutcome {
    Locked,
    HeldElsewhere,  // another open file of this or another program holds the lock
    Unsupported,    // the file system has no such locks (some network file systems)
};

// Takes an advisory, exclusive lock of the whole open file without waiting. It lasts until
// every handle of this open file is closed. On POSIX systems this is flock; on Windows a
// LockFileEx lock of one byte far beyond any file's end, so that it stops no reader of the
// file's data and still excludes every other lock of the same byte.
LockOutcome try_lock_exclusively(NativeFile file) noexcept;

}  // namespace speedvane::platform
