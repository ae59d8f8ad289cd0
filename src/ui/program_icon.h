#pragma once

#include <QIcon>

namespace speedvane::ui {

// The program's own icon, drawn from its SVG at the sizes window managers ask for.
QIcon program_icon();

}  // namespace speedvane::ui
