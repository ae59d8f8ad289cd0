#pragma once

namespace speedvane {

// The program's title: the window caption, the caption of its questions and the creator of
// every GPX file it writes.
inline constexpr const char* kProgramTitle = "Speedvane";

}  // namespace speedvane
