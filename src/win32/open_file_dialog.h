#pragma once

#include <windows.h>

#include <string_view>
#include <vector>

#include "common/user_dialogs.h"
#include "conversion/batch_run.h"

namespace speedvane::win32 {

// The answer of an explorer-style open-file dialog with several files selectable, as files:
// one full path (no NUL in the answer before its end), whose title is the name after the last
// backslash; or a folder followed by names, all ended by NUL, each name joined to the folder
// with a backslash (also when the folder, as a drive's root, ends in one already). answer
// runs up to and excluding the closing empty item. An empty answer gives no files.
std::vector<ChosenFile> files_from_dialog_answer(std::wstring_view answer);

// CommonDialog1 of "Select and Convert Files": the common file dialog (GetOpenFileNameW) set
// up anew at every showing: explorer style, several files at once, no read-only check box, the
// filter "*.csv", the initial folder "\" (the current drive's root), a 4096-character answer.
// Empty when the user cancelled. A selection too long for the answer is reported in a box and
// gives no files.
std::vector<ChosenFile> choose_point_lists(HWND owner, UserDialogs& dialogs);

}  // namespace speedvane::win32
