#pragma once

namespace speedvane::platform {

// A write past the file size limit (ulimit -f) raises SIGXFSZ, whose default action ends the
// program without a word and leaves its temporary file behind. Ignored, the write fails with
// EFBIG instead ("File too large"), which the file writers report and clean up after. Called
// first thing at start-up, by every program that writes the user's files. Windows has no
// such limit and no such signal: there it does nothing.
void ignore_file_size_signal() noexcept;

}  // namespace speedvane::platform
