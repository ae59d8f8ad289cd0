#pragma once

#include <string>
#include <vector>

#include "conversion/conversion_host.h"

namespace speedvane {

// A point list chosen in the file-open dialog: its full path and its file title (the name
// without its folder, extension included).
struct ChosenFile {
    std::string path;
    std::string title;
};

// What the batch run needs from the window beyond a conversion's needs.
class BatchHost : public ConversionHost {
  public:
    virtual void set_grid_enabled(bool enabled) = 0;

    // The run has begun (its start line is in the status box) and its first list is next:
    // the moment to choose the GPS unit its GPI files go to.
    virtual void run_started() {}

    // The local date and time as the user's regional settings write them: short date, a
    // blank, long time.
    virtual std::string local_date_time_text() = 0;

    // The run was stopped by a signal; text says which list was not converted.
    virtual void run_stopped(const std::string& text) { status(text); }
};

// The batch run of "Select and Convert Files" and of files given by name: converts each of
// files in turn, framed by a start line and a finish line in the status box (and for several
// files a count line before them and "2 of 3 lists converted" after them), with the grid
// disabled in between. A failing file is reported by its conversion and the run goes on with
// the next one. No files: nothing happens (the user
// cancelled the dialog).
//
// While it runs, a stop signal (SIGINT, SIGTERM, SIGHUP) ends the run where the list in hand
// leaves nothing half-done: its temporary files are removed and its earlier files and name
// stay; the host is told which list was stopped. A write to a closed pipe does not end the
// program. Returns the number of the stop signal, 0 when the run went to its end.
int start(BatchHost& host, const std::vector<ChosenFile>& files);

}  // namespace speedvane
