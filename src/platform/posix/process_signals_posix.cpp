#include <csignal>

#include "platform/process_signals.h"

namespace speedvane::platform {

void ignore_file_size_signal() noexcept {
    std::signal(SIGXFSZ, SIG_IGN);
}

}  // namespace speedvane::platform
