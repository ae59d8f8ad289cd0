/*
 * With SIGXFSZ ignored, a write beyond the file size limit fails with EFBIG instead of ending the
 * process.
 */
#include "common/file_size_signal.h"

#include <csignal>

namespace speedvane {

void ignore_file_size_signal() {
    std::signal(SIGXFSZ, SIG_IGN);
}

}  // namespace speedvane
