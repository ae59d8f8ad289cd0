#pragma once

#include <string>

#include "settings/window_settings.h"
#include "window/window_command.h"

namespace speedvane {

// The one mapping between the remembered settings and the menus' check marks, used by the
// window and by a conversion from the command line alike.

// True for the commands that carry a check mark.
bool is_checkable(WindowCommand command);

// The check mark of a checkable command as the settings hold it; false for the others.
bool is_checked(const WindowSettings& settings, WindowCommand command);

// The units text ("mph" or "kph") and the two Units marks together.
void choose_units(WindowSettings& settings, const std::string& units);

// "Also Write GPI", and "Also Send to GPS Unit", which sends the GPI files: checking the send
// mark checks the GPI mark too, and taking the GPI mark off takes the send mark off.
void choose_also_write_gpi(WindowSettings& settings, bool on);
void choose_also_send(WindowSettings& settings, bool on);

// The two Alert Type marks: Always Shown, or Standard.
void choose_alert_type(WindowSettings& settings, bool always_shown);

}  // namespace speedvane
