#pragma once

#include <deque>
#include <functional>
#include <string>
#include <vector>

#include "support/fake_dialogs.h"
#include "window/point_list_chooser.h"

namespace speedvane::testing {

// The file-open dialog answered with a fixed list of files.
class FakeChooser : public PointListChooser {
  public:
    std::vector<ChosenFile> choose_point_lists() override {
        ++shown;
        if (on_shown) {
            on_shown();
        }
        return chosen;
    }

    std::vector<ChosenFile> chosen;
    int shown = 0;
    std::function<void()> on_shown;
};

}  // namespace speedvane::testing
