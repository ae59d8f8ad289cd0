#pragma once

#include <filesystem>

namespace speedvane::ui {

// The folder of settings.ini and the unit files: the executable's own folder. Both ways the
// program runs, the window and a conversion from the command line, take it from here, so
// that they always read the same settings and tables. Needs a QCoreApplication.
std::filesystem::path program_folders();

}  // namespace speedvane::ui
