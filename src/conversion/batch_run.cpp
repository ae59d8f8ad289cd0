#include "conversion/batch_run.h"

#include "conversion/point_list_conversion.h"

namespace speedvane {

void start(BatchHost& host, const std::vector<ChosenFile>& files) {
    if (files.empty()) {
        return;
    }
    host.status("Started converting at " + host.local_date_time_text() + "...\r\n");
    host.set_grid_enabled(false);
    if (files.size() > 1) {
        host.status("Converting " + std::to_string(files.size()) + " files ...");
    }
    OutputsOfRun written;
    host.run_started();
    for (const ChosenFile& file : files) {
        convert(file.path, file.title, host, &written);
    }
    host.set_grid_enabled(true);
    host.status("\r\nFinished converting at " + host.local_date_time_text() + ".");
}

}  // namespace speedvane
