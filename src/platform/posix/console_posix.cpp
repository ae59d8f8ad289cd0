/*
 * Leaves the streams alone and asks isatty about standard error.
 */
#include <unistd.h>

#include "platform/console.h"

namespace speedvane::platform {

void connect_console_output() noexcept {}

bool standard_error_is_terminal() noexcept {
    return ::isatty(STDERR_FILENO) == 1;
}

}  // namespace speedvane::platform
