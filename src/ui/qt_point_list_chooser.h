#pragma once

#include <QPointer>
#include <QWidget>

#include "window/point_list_chooser.h"

namespace speedvane::ui {

// Qt's file-open dialog, set up anew for every showing: several existing files at once, the
// one filter "*.csv", starting in the root folder, no read-only option, modal over the main
// window.
class QtPointListChooser : public PointListChooser {
  public:
    // The window the dialog belongs to; until it is set the dialog has no parent.
    void set_parent(QWidget* parent) { m_parent = parent; }

    std::vector<ChosenFile> choose_point_lists() override;

  private:
    QPointer<QWidget> m_parent;
};

}  // namespace speedvane::ui
