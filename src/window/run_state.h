#pragma once

namespace speedvane {

// Where the main window is with a batch run. Only Idle lets a run begin, the units change or
// files be dropped.
enum class RunState {
    Idle,        // no run
    Waiting,     // a run was accepted and waits for its turn: the end of the event at hand, or
                 // the start-up message boxes
    Converting,  // the batch run converts its files
    CloseHeld,   // converting, and the window closes as soon as the run has ended
};

}  // namespace speedvane
