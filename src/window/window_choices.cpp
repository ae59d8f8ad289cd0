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

void choose_units(WindowSettings& settings, const std::string& units) {
    settings.units = units;
    settings.menu_mph = units == "mph";
    settings.menu_kph = units == "kph";
}

void choose_also_write_gpi(WindowSettings& settings, bool on) {
    settings.menu_also_gpi = on;
    if (!on) {
        settings.menu_also_send = false;
    }
}

void choose_also_send(WindowSettings& settings, bool on) {
    settings.menu_also_send = on;
    if (on) {
        settings.menu_also_gpi = true;
    }
}

void choose_alert_type(WindowSettings& settings, bool always_shown) {
    settings.menu_alert_always = always_shown;
    settings.menu_alert_standard = !always_shown;
}

}  // namespace speedvane
