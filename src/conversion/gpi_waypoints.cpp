/*
 * Turns each waypoint into one add_waypoint call on the GPI file, where an empty text stands for a
 * name, comment or proximity that the waypoint lacks.
 */
#include "conversion/gpi_waypoints.h"

namespace speedvane {

void GpiWaypoints::receive(const Waypoint& waypoint) {
    if (waypoint.bare) {
        m_file.add_waypoint(waypoint.lat.text(), waypoint.lon.text(), {}, {}, {});
        return;
    }
    std::string_view name = waypoint.name_text.text();
    // The joined name is built in a member, whose storage is reused from copy to copy: "Camera"
    // and "30" give "Camera-30".
    if (waypoint.always_shown_copy) {
        m_copy_name.assign(name);
        m_copy_name += '-';
        m_copy_name += waypoint.speed_tag.text();
        name = m_copy_name;
    }
    m_file.add_waypoint(waypoint.lat.text(), waypoint.lon.text(), name,
                        waypoint.has_comment ? waypoint.comment.text() : std::string_view(),
                        waypoint.proximity != nullptr ? std::string_view(waypoint.proximity->metres)
                                                      : std::string_view());
}

}  // namespace speedvane
