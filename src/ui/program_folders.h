#pragma once

#include <QString>

#include "common/program_folders.h"

namespace speedvane::ui {

// The program's folders for the layout it was started in. Both ways the program runs, the
// window and a conversion from the command line, take them from here, so that they always
// read and write the same settings and tables.
//
// Portable, when a delivered unit file (mph.csv or kph.csv) lies beside the executable: that
// folder holds everything. Installed otherwise: settings.ini in $XDG_CONFIG_HOME/speedvane,
// unit files saved to $XDG_DATA_HOME/speedvane and read from there first, then from the
// delivered ones in share/speedvane beside the executable's bin folder (the folders of the XDG
// base directory rules, as QStandardPaths finds them).
ProgramFolders program_folders();

// The same choice for an executable in executable_folder.
ProgramFolders program_folders_for(const QString& executable_folder);

}  // namespace speedvane::ui
