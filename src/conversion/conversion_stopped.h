#pragma once

#include "platform/process_signals.h"

namespace speedvane {

// Thrown out of a list's conversion when the program was asked to stop (a stop signal, see
// platform::StopSignalCatcher), at a point where nothing of the list is half-done: its
// temporary files go as it unwinds, its earlier files and its own name stay, and the batch
// run ends. Deliberately no std::exception, so that no handler for failures takes it.
struct ConversionStopped {
    int signal;
};

inline void stop_if_asked() {
    if (const int signal = platform::stop_signal()) {
        throw ConversionStopped{signal};
    }
}

}  // namespace speedvane
