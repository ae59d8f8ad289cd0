#pragma once

#include <filesystem>
#include <string>

#include "common/replacement_file.h"
#include "conversion/gpx_writer.h"
#include "conversion/waypoint.h"

namespace speedvane {

// The GPX file of a point list as an output of its waypoints: begin() writes the header into
// a new temporary file beside the target, add() each waypoint, finish() the footer, and then
// ListOutputs commits or abandons it. Waypoints are written as they come, in blocks, so that a
// list of any length takes the memory of a few blocks.
class GpxOutput {
  public:
    // Creates the temporary file; throws an AccessDenied Failure. sweep: see ReplacementFile.
    GpxOutput(std::filesystem::path target, std::string display_name, TemporarySweep* sweep)
        : m_file(std::move(target), std::move(display_name), LinkedTarget::Replaced, sweep),
          m_writer(m_file.buffer()) {}

    void begin() { m_writer.write_header(); }
    [[gnu::always_inline]] void add(const Waypoint& waypoint) { m_writer.write(waypoint); }
    // After each line: a full block goes to disk.
    void written() { m_file.written(); }
    // Throws a WriteError Failure; the temporary file is then removed.
    void finish() {
        m_writer.write_footer();
        m_file.finish_writing(/*durable=*/false);
    }
    ReplacementFile& file() { return m_file; }

  private:
    ReplacementFile m_file;
    GpxWriter m_writer;
};

}  // namespace speedvane
