#pragma once

#include <filesystem>

#include "common/program_folders.h"
#include "settings/window_settings.h"

namespace speedvane {

inline constexpr const char* kSettingsFileName = "settings.ini";

// Reads "settings.ini" from the settings folder into the state, silently. Entries are fields
// of the field reader, "key=value"; "units" sets the units text at once, "always" is applied
// to the Alert Type marks ("True" / "False") after the whole file was read, and the Units
// marks follow the units text ("mph" / "kph") at the end. Reading stops silently at the first
// failure (no file, unreadable, a "units" or "always" entry without "="); what was read
// before stays, the marks are then left as they were. "gpi=True" checks "Also Write GPI" once
// the whole file was read; any other value, and a file without the entry, leave it unchecked.
// "send=True" likewise checks "Also Send to GPS Unit", and "Also Write GPI" with it. A file of more
// than 64 KiB counts as unreadable; a UTF-8 byte order mark at its start is skipped.
void load_settings(const ProgramFolders& folders, WindowSettings& settings);

// Writes "units=<units>" and "always=True|False", "gpi=True" while "Also Write GPI" is checked
// and "send=True" while "Also Send to GPS Unit" is (no line while it is not), each ended by
// CR LF, silently, into the settings folder,
// which is created when missing. The file is replaced safely: a failed write leaves the
// previous settings.ini as it was, and the new one keeps its mode, and its place where
// settings.ini is a link. Returns false on failure, for tests; the program shows nothing.
bool save_settings(const ProgramFolders& folders, const WindowSettings& settings);

}  // namespace speedvane
