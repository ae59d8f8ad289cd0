#pragma once

#include <string>

namespace speedvane {

// The window state that the settings file remembers: the units text and the check marks of
// the Units and Alert Type menu items, and of the File menu's "Also Write GPI" and "Also Send to
// GPS Unit". Initial values are those of a first start. The marks that belong together change
// only through the choices below, which the window, the settings file and the command line
// all use.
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

// The units text, and the Units marks following it: "mph" checks MPH alone, "kph" KPH alone;
// any other text (only a hand-edited settings file holds one) leaves both marks as they are.
void choose_units(WindowSettings& settings, const std::string& units);

// "Also Write GPI", and "Also Send to GPS Unit", which sends the GPI files: checking the send
// mark checks the GPI mark too, and taking the GPI mark off takes the send mark off.
void choose_also_write_gpi(WindowSettings& settings, bool on);
void choose_also_send(WindowSettings& settings, bool on);

// The two Alert Type marks: Always Shown, or Standard.
void choose_alert_type(WindowSettings& settings, bool always_shown);

}  // namespace speedvane
