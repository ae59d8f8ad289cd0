/*
 * Converts the chosen lists one after another, reporting to the host, and ends early when
 * ConversionStopped arrives from the check before a list or from within its conversion.
 */
#include "conversion/batch_run.h"

#include "common/file_names.h"
#include "conversion/conversion_stopped.h"
#include "conversion/point_list_conversion.h"

namespace speedvane {

int start(BatchHost& host, const std::vector<ChosenFile>& files) {
    if (files.empty()) {
        return 0;
    }
    const platform::StopSignalCatcher stop_signals;
    host.status("Started converting at " + host.local_date_time_text() + "...\r\n");
    host.set_grid_enabled(false);
    if (files.size() > 1) {
        host.status("Converting " + std::to_string(files.size()) + " files ...");
    }
    // Shared by all conversions of the run, so it must outlive the loop.
    OutputsOfRun written;
    std::size_t converted = 0;
    host.run_started();
    for (const ChosenFile& file : files) {
        try {
            stop_if_asked();
            converted += convert(file.path, file.title, host, &written) ? 1 : 0;
        } catch (const ConversionStopped& stopped) {
            // This exit skips the count and finish lines, but has to enable the grid again itself.
            host.run_stopped(std::string("Stopped by ") + platform::signal_name(stopped.signal) +
                             ": '" + readable_file_name(file.title) +
                             "' was not converted and its files are as they were");
            host.set_grid_enabled(true);
            return stopped.signal;
        }
    }
    if (files.size() > 1) {
        host.status(std::to_string(converted) + " of " + std::to_string(files.size()) +
                    " lists converted");
    }
    host.set_grid_enabled(true);
    host.status("\r\nFinished converting at " + host.local_date_time_text() + ".");
    // Not always 0 here: a signal noticed by no check in the loop is still returned, though no
    // list was stopped.
    return platform::stop_signal();
}

}  // namespace speedvane
