#pragma once

#include <windows.h>

namespace speedvane::win32 {

// The window's layout is given in twips (1/1440 inch): 15 twips make one pixel at 96 dots per
// inch, and the window follows the density of the monitor it is on.
inline int twips(int value, UINT dpi) {
    return MulDiv(value, static_cast<int>(dpi), 1440);
}

}  // namespace speedvane::win32
