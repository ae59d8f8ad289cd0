#pragma once

#include <string>
#include <vector>

#include "conversion/batch_run.h"

namespace speedvane::cli {

// Point lists named on the command line or dropped on the window, as the file-open dialog
// would return them: each with its full path (relative names are taken from the current
// folder) and its file title, in the order given.
std::vector<ChosenFile> files_named(const std::vector<std::string>& names);

}  // namespace speedvane::cli
