#pragma once

#include <QWidget>
#include <vector>

#include "conversion/batch_run.h"

namespace speedvane::ui {

// The file-open dialog of "Select and Convert Files". The window uses the Qt dialog; tests
// answer with a fake.
class PointListChooser {
  public:
    virtual ~PointListChooser() = default;

    // The chosen point lists in the dialog's order; empty when the user cancelled.
    virtual std::vector<ChosenFile> choose_point_lists(QWidget* parent) = 0;
};

}  // namespace speedvane::ui
