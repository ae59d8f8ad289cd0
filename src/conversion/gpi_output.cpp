#include "conversion/gpi_output.h"

#include "gpi/alert_values.h"

namespace speedvane {

void GpiOutput::add(const Waypoint& waypoint) {
    gpi::GpiPoint point;
    point.latitude = waypoint.latitude;
    point.longitude = waypoint.longitude;
    // A plain line is printable ASCII: the texts cut from it need no look for the code page,
    // nor does the Always Shown copy's name, which adds '-' and a speed tag of the line or of
    // the list's title (digits only).
    point.ascii = waypoint.plain;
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
    } else if (waypoint.speed) {
        // A name that ends in '@' and the speed shows without them; a speed that came from
        // elsewhere (the list's title) leaves the name as it is.
        const std::string_view tag = waypoint.speed_tag.text();
        if (name.size() > tag.size() && name.ends_with(tag) &&
            name[name.size() - tag.size() - 1] == '@') {
            name.remove_suffix(tag.size() + 1);
        }
        point.speed_metres_per_second = gpi::metres_per_second(waypoint.speed, m_miles_per_hour);
    }
    // The copy warns at the distance alone, as the unit's own loader reads "Camera-30".
    point.name = name;
    point.comment = waypoint.has_comment ? waypoint.comment.text() : std::string_view();
    if (waypoint.proximity != nullptr) {
        point.proximity_metres = waypoint.proximity->metres_value;
    }
    m_file.add_waypoint(point);
}

}  // namespace speedvane
