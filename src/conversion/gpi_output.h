#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

#include "conversion/waypoint.h"
#include "gpi/gpi_file.h"

namespace speedvane {

// The GPI file of a point list as an output of its waypoints: each one becomes a POI with the
// name, comment, coordinates and Proximity the GPX file gets (the Always Shown copy included),
// and the speed alert of the waypoint's speed (not on the copy). A name that ends in "@" and
// its speed loses that tag, which the speed alert carries ("Camera@30" is shown as "Camera");
// a point without a name gets the list's title (see GpiWriter). Begun, fed, finished and then
// committed or abandoned by ListOutputs, like the GPX file.
class GpiOutput {
  public:
    GpiOutput(std::filesystem::path target, std::string display_name, std::string_view title,
              bool miles_per_hour, std::uint32_t created, std::optional<gpi::Icon> icon)
        : m_file(std::move(target), std::move(display_name), title, created, std::move(icon)),
          m_miles_per_hour(miles_per_hour) {}

    void begin(std::size_t expected_points, TemporarySweep* sweep) {
        m_file.begin(expected_points, sweep);
    }
    void add(const Waypoint& waypoint);
    void finish() { m_file.finish(); }
    ReplacementFile& file() { return m_file.file(); }
    void abandon() noexcept { m_file.abandon(); }

  private:
    gpi::GpiFile m_file;
    bool m_miles_per_hour;    // the units of the waypoints' speeds
    std::string m_copy_name;  // "<name>-<speed>" of the Always Shown copy
};

}  // namespace speedvane
