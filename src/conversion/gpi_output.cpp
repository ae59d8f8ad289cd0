#include "conversion/gpi_output.h"

#include "gpi/alert_values.h"

namespace speedvane {

void GpiOutput::add(const Waypoint& waypoint) {
    gpi::GpiPoint point;
    point.latitude = waypoint.latitude;
    point.longitude = waypoint.longitude;
    if (waypoint.bare) {
        m_file.add_waypoint(point);
        return;
    }
    std::string_view name = waypoint.name_text.text();
    if (waypoint.always_shown_copy) {
        m_copy_name.assign(name);
        m_copy_name += '-';
        m_copy_name += waypoint.speed_tag.text();
        name = m_copy_name;
    } else {
        // The copy warns at the distance alone, as the unit's own loader reads "Camera-30".
        point.speed_metres_per_second = gpi::metres_per_second(waypoint.speed, m_miles_per_hour);
    }
    point.name = name;
    point.comment = waypoint.has_comment ? waypoint.comment.text() : std::string_view();
    if (waypoint.proximity != nullptr) {
        point.proximity_metres = waypoint.proximity->metres_value;
    }
    m_file.add_waypoint(point);
}

}  // namespace speedvane
