/*
 * Each choice stores its value, then adjusts the marks tied to it, so order matters: GPI off
 * followed by send on ends with both on.
 */
#include "settings/window_settings.h"

namespace speedvane {

void choose_units(WindowSettings& settings, const std::string& units) {
    // load_settings passes settings.units itself here; assigning a string to itself keeps its
    // text.
    settings.units = units;
    if (units == "mph" || units == "kph") {
        settings.menu_mph = units == "mph";
        settings.menu_kph = units == "kph";
    }
}

void choose_also_write_gpi(WindowSettings& settings, bool on) {
    settings.menu_also_gpi = on;
    if (!on) {
        settings.menu_also_send = false;
    }
}

void choose_also_send(WindowSettings& settings, bool on) {
    settings.menu_also_send = on;
    if (on) {
        settings.menu_also_gpi = true;
    }
}

void choose_alert_type(WindowSettings& settings, bool always_shown) {
    settings.menu_alert_always = always_shown;
    settings.menu_alert_standard = !always_shown;
}

}  // namespace speedvane
