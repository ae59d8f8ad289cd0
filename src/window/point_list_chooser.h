#pragma once

#include <vector>

#include "conversion/batch_run.h"

namespace speedvane {

// The file-open dialog of "Select and Convert Files": several "*.csv" files at once, starting
// in the root folder, over the main window. Each front end shows its toolkit's dialog; tests
// answer with a fake.
class PointListChooser {
  public:
    virtual ~PointListChooser() = default;

    // The chosen point lists in the dialog's order; empty when the user cancelled.
    virtual std::vector<ChosenFile> choose_point_lists() = 0;
};

}  // namespace speedvane
