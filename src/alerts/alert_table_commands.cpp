/*
 * Connects loading and saving of the alert table to the user's dialogs and to the flag for unsaved
 * edits. Both commands show a failure themselves, so a caller needs the result only to decide how
 * to go on.
 */
#include "alerts/alert_table_commands.h"

#include "alerts/unit_file.h"
#include "common/program_identity.h"

namespace speedvane {

std::optional<Failure> populate_table(const ProgramFolders& folders, const std::string& units,
                                      AlertTable& table, bool& unsaved_edits,
                                      UserDialogs& dialogs) {
    // Cleared before the load, because load_unit_file drops the old rows even when it then fails:
    // the edits are gone either way.
    unsaved_edits = false;
    auto failure = load_unit_file(folders, units, table);
    if (failure) {
        dialogs.show_message("The alert table could not be loaded.\n" + failure->description(),
                             kProgramTitle, MessageIcon::Critical);
    }
    return failure;
}

SaveValuesOutcome save_values(const ProgramFolders& folders, const std::string& units,
                              const AlertTable& table, bool& unsaved_edits, UserDialogs& dialogs) {
    if (!dialogs.ask_yes_no("Are you sure you want to save the current " + units +
                            " values as default?")) {
        return SaveValuesOutcome::Declined;
    }
    if (auto failure = save_unit_file(folders, units, table)) {
        dialogs.show_message("The alert table was not saved.\n" + failure->description(),
                             kProgramTitle, MessageIcon::Critical);
        return SaveValuesOutcome::Failed;
    }
    // Reached only after a completed save, so declining or failing keeps the edits marked.
    unsaved_edits = false;
    return SaveValuesOutcome::Saved;
}

}  // namespace speedvane
