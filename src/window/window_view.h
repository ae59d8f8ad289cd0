#pragma once

#include <functional>
#include <string>

#include "window/run_state.h"

namespace speedvane {

// What the main window's model asks of the front end that shows it: the observer side of
// MainWindowModel. Every call comes on the front end's own (UI) thread, from inside one of
// the model's commands; none is made from the model's constructor.
class WindowView {
  public:
    virtual ~WindowView() = default;

    // Appends one line (which may itself hold CR LF pairs) and a line end to the status box,
    // and keeps the end of the box in view.
    virtual void status_line_added(const std::string& line) = 0;

    // The check marks may have changed: set every checkable command's mark from
    // MainWindowModel::is_checked. Also sent when a choice was declined, so that a toolkit
    // that toggles a mark by itself shows the model's mark again.
    virtual void check_marks_changed() = 0;

    // The run state changed: set every command's enabled state from
    // MainWindowModel::is_enabled, and accept dropped files only while
    // MainWindowModel::accepts_files is true.
    virtual void run_state_changed(RunState state) = 0;

    // The alert table was loaded anew: its titles, row count and cells may all differ. Lay the
    // grid out again and put the current cell on the first data cell, when there is one.
    virtual void table_reloaded() = 0;

    // Cells of the alert table changed texts (an edit and its recalculation); its shape did
    // not.
    virtual void cells_changed() = 0;

    // The grid takes no input while a batch run converts.
    virtual void grid_enabled_changed(bool enabled) = 0;

    // The window's caption: "Speedvane", or during a long file its progress
    // ("Speedvane - Fixed.csv 42%").
    virtual void caption_changed(const std::string& caption) = 0;

    // A turn of the event loop in the middle of a batch run: handle the input, paint and
    // timer events that are pending and return. Commands invoked meanwhile reach the model,
    // which refuses what may not happen during a run.
    virtual void handle_pending_events() = 0;

    // Runs task once the event at hand has been handled (a queued call), never inside this
    // call.
    virtual void call_soon(std::function<void()> task) = 0;

    // Asks the window to close as its close box does: the front end then calls
    // MainWindowModel::request_close and closes when that says so.
    virtual void close_window() = 0;
};

}  // namespace speedvane
