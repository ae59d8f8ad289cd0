#pragma once

#include <string>

namespace speedvane {

// The window state that the settings file remembers: the units text and the check marks of
// the Units and Alert Type menu items, and of the File menu's "Also Write GPI" and "Also Send to
// GPS Unit". Initial values are those of a first start.
struct WindowSettings {
    std::string units = "mph";
    bool menu_mph = true;
    bool menu_kph = false;
    bool menu_alert_standard = true;
    bool menu_alert_always = false;
    bool menu_also_gpi = false;
    bool menu_also_send = false;  // only with menu_also_gpi: the GPI files are what is sent

    bool operator==(const WindowSettings&) const = default;
};

}  // namespace speedvane
