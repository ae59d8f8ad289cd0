#include "platform/process_signals.h"

namespace speedvane::platform {

void ignore_file_size_signal() noexcept {
    // Windows has no file size limit that ends a process: a write past what the disk holds
    // fails on its own.
}

}  // namespace speedvane::platform
