#pragma once

#include "settings/window_settings.h"
#include "window/window_command.h"

namespace speedvane {

// Which commands carry a check mark, and which of the remembered settings each shows. What
// choosing one does to the settings is in settings/window_settings.h.

// True for the commands that carry a check mark.
bool is_checkable(WindowCommand command);

// The check mark of a checkable command as the settings hold it; false for the others.
bool is_checked(const WindowSettings& settings, WindowCommand command);

}  // namespace speedvane
