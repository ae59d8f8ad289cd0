#pragma once

class QAbstractScrollArea;

namespace speedvane::ui {

// The keyboard focus made plain: a scroll area (the grid, the status box) that has it shows a
// band in the palette's highlight colour along the inside of its viewport. Called after the
// widget has painted its viewport; the widget repaints its viewport on focus in and out.
void paint_focus_frame(QAbstractScrollArea& area);

}  // namespace speedvane::ui
