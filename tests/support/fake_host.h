/*
 * Implements the whole host interface over public fields that a test sets before a run and reads
 * afterwards. The getters return those fields unchanged, while the calls that report something
 * write to status_box, the counters or fake_dialogs. Because the fields stay open during the run,
 * the on_events hook can change a flag halfway through and the next getter call returns the new
 * value.
 */
#pragma once

#include <chrono>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "alerts/alert_table.h"
#include "common/user_dialogs.h"
#include "conversion/batch_run.h"
#include "support/fake_dialogs.h"

namespace speedvane::testing {

// A window stand-in for the conversion and the batch run: flags, table and notation as set,
// the status box as a text, and a record of everything the run asked for.
class FakeHost : public BatchHost {
  public:
    bool miles_per_hour() const override { return mph; }
    bool always_shown() const override { return always; }
    bool also_write_gpi() const override { return gpi; }
    std::chrono::system_clock::time_point gpi_creation_time() const override { return gpi_created; }
    std::filesystem::path delivered_gpi_icon() const override { return gpi_icon; }
    const AlertTable& alert_table() const override { return table; }
    NumberNotation number_notation() const override { return notation; }
    void status(const std::string& txt) override { status_box += txt + "\r\n"; }
    // The record is updated before the hook runs, so on its first call the hook already sees
    // events_processed at 1 and the current byte count.
    void process_events(const ConversionProgress& progress) override {
        ++events_processed;
        last_progress_bytes = progress.bytes_read;
        // An empty std::function throws when called, so the hook stays optional through this test.
        if (on_events) {
            on_events(*this);
        }
    }
    UserDialogs& dialogs() override { return fake_dialogs; }

    void set_grid_enabled(bool enabled) override {
        grid_enabled = enabled;
        // The marks share one text with the status lines, so their order shows too: grid off, then
        // status "a", gives "[grid off]a" and a line end.
        status_box += enabled ? "[grid on]" : "[grid off]";
    }
    // Gives a fixed time that moves with each call, the first ending in 00 and the second in 01,
    // so tests can expect exact texts.
    std::string local_date_time_text() override {
        return "21/12/2026 08:00:0" + std::to_string(clock_reads++);
    }

    bool mph = true;
    bool always = false;
    bool gpi = false;
    // 2020-06-15 12:00:00 UTC
    std::chrono::system_clock::time_point gpi_created =
        std::chrono::sys_days{std::chrono::year{2020} / 6 / 15} + std::chrono::hours{12};
    std::filesystem::path gpi_icon;  // none unless a test gives one
    AlertTable table;
    NumberNotation notation = NumberNotation::period();
    std::string status_box;
    FakeDialogs fake_dialogs;
    std::vector<ChosenFile> chosen;
    bool grid_enabled = true;
    int clock_reads = 0;
    std::uint64_t events_processed = 0;
    std::uint64_t last_progress_bytes = 0;
    std::function<void(FakeHost&)> on_events;
};

}  // namespace speedvane::testing
