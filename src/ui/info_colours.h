#pragma once

#include <QPalette>

namespace speedvane::ui {

// The grid and the status box show the system's tooltip background (the "info" colour). Its
// text colour is taken from the same pair, group by group: a dark theme may keep a light
// tooltip background, and its ordinary light text would then be unreadable on it. Disabled
// text is the tooltip text halfway to the background, so a disabled grid still looks it.
// background_too: the palette's Base becomes the tooltip background as well (the status box);
// the grid paints its cells itself and keeps the default empty area.
QPalette with_info_colours(QPalette palette, bool background_too);

}  // namespace speedvane::ui
