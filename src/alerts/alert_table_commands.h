#pragma once

#include <filesystem>
#include <optional>
#include <string>

#include "alerts/alert_table.h"
#include "common/failure.h"
#include "common/program_folders.h"
#include "common/user_dialogs.h"

namespace speedvane {

// Loads the table of the units from its unit file and clears unsaved_edits. A failed load
// is shown in one critical message box naming the file's full path and the reason; the table keeps
// its titles and the rows read so far, and the program goes on. Returns the failure, if any.
std::optional<Failure> populate_table(const ProgramFolders& folders, const std::string& units,
                                      AlertTable& table, bool& unsaved_edits, UserDialogs& dialogs);

enum class SaveValuesOutcome { Declined, Saved, Failed };

// The "Save Values" command: asks "Are you sure you want to save the current <units> values
// as default?", and on Yes writes the table to the unit file of the units and clears
// unsaved_edits. A failed save is shown in a critical message box naming the file's full path
// and the reason; unsaved_edits then stays as it was and the previous unit file is left untouched.
SaveValuesOutcome save_values(const ProgramFolders& folders, const std::string& units,
                              const AlertTable& table, bool& unsaved_edits, UserDialogs& dialogs);

}  // namespace speedvane
