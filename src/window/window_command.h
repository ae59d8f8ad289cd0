#pragma once

namespace speedvane {

// The commands of the main window's menus, in menu order. A front end gives each one its
// toolkit's menu item (captions, access keys and shortcuts are the front end's) and passes
// the user's choice to MainWindowModel::invoke; check marks and enabled states come from the
// model. A later choice gets its own value here and its meaning in window_choices.cpp and the
// model.
enum class WindowCommand {
    SelectAndConvert,  // File > Select and Convert Files (Ctrl+O)
    SaveValues,        // File > Save Values (Ctrl+S)
    AlsoWriteGpi,      // File > Also Write GPI, checkable
    AlsoSendToUnit,    // File > Also Send to GPS Unit, checkable
    Exit,              // File > Exit (Ctrl+Q)
    Mph,               // Units > MPH, checkable
    Kph,               // Units > KPH, checkable
    AlertStandard,     // Alert Type > Standard, checkable
    AlertAlways,       // Alert Type > Always Shown, checkable
    About,             // About > About Speedvane
};

// Every command, for front ends that walk them all (to set the marks, say).
inline constexpr WindowCommand kWindowCommands[] = {
    WindowCommand::SelectAndConvert,
    WindowCommand::SaveValues,
    WindowCommand::AlsoWriteGpi,
    WindowCommand::AlsoSendToUnit,
    WindowCommand::Exit,
    WindowCommand::Mph,
    WindowCommand::Kph,
    WindowCommand::AlertStandard,
    WindowCommand::AlertAlways,
    WindowCommand::About,
};

}  // namespace speedvane
