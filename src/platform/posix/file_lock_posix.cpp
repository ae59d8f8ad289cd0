/*
 * Tries a non-blocking exclusive flock on the whole file; only EWOULDBLOCK counts as held
 * elsewhere, any other errno as Unsupported.
 */
#include <sys/file.h>

#include <cerrno>

#include "platform/file_lock.h"

namespace speedvane::platform {

LockOutcome try_lock_exclusively(NativeFile file) noexcept {
    if (::flock(file, LOCK_EX | LOCK_NB) == 0) {
        return LockOutcome::Locked;
    }
    return errno == EWOULDBLOCK ? LockOutcome::HeldElsewhere : LockOutcome::Unsupported;
}

}  // namespace speedvane::platform
