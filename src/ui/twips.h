#pragma once

namespace speedvane::ui {

// The window's layout is given in twips (1/1440 inch). At 96 dots per inch 15 twips make one
// pixel; Qt's device-independent pixels take care of other densities.
constexpr int twips(int value) {
    return (value * 2 + 15) / 30;
}

}  // namespace speedvane::ui
