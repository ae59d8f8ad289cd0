#pragma once

#include "ui/point_list_chooser.h"

namespace speedvane::ui {

// Qt's file-open dialog, set up anew for every showing: several existing files at once, the
// one filter "*.csv", starting in the root folder, no read-only option.
class QtPointListChooser : public PointListChooser {
  public:
    std::vector<ChosenFile> choose_point_lists(QWidget* parent) override;
};

}  // namespace speedvane::ui
