/*
 * Maps each menu command to its check mark through two switches, without any state of their own:
 * one says whether the command carries a mark, the other reads that mark from the settings passed
 * in. Both must sort the commands alike, since a command without a mark reads as false, the same
 * as one that is unchecked.
 */
#include "window/window_choices.h"

namespace speedvane {

bool is_checkable(WindowCommand command) {
    switch (command) {
        case WindowCommand::AlsoWriteGpi:
        case WindowCommand::AlsoSendToUnit:
        case WindowCommand::Mph:
        case WindowCommand::Kph:
        case WindowCommand::AlertStandard:
        case WindowCommand::AlertAlways:
            return true;
        case WindowCommand::SelectAndConvert:
        case WindowCommand::SaveValues:
        case WindowCommand::Exit:
        case WindowCommand::About:
            return false;
    }
    // Reached only by a value that is no enumerator. With no default label, a compiler can warn
    // when a new command is missing above.
    return false;
}

bool is_checked(const WindowSettings& settings, WindowCommand command) {
    switch (command) {
        case WindowCommand::AlsoWriteGpi:
            return settings.menu_also_gpi;
        case WindowCommand::AlsoSendToUnit:
            return settings.menu_also_send;
        case WindowCommand::Mph:
            return settings.menu_mph;
        case WindowCommand::Kph:
            return settings.menu_kph;
        case WindowCommand::AlertStandard:
            return settings.menu_alert_standard;
        case WindowCommand::AlertAlways:
            return settings.menu_alert_always;
        case WindowCommand::SelectAndConvert:
        case WindowCommand::SaveValues:
        case WindowCommand::Exit:
        case WindowCommand::About:
            return false;
    }
    return false;
}

}  // namespace speedvane
