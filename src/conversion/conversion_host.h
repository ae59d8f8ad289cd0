#pragma once

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

#include "alerts/alert_table.h"
#include "common/number_notation.h"
#include "common/user_dialogs.h"

namespace speedvane {

// How far the conversion of one point list has got, for a progress display.
struct ConversionProgress {
    std::string_view ftitle;
    std::uint64_t bytes_read = 0;
    std::uint64_t bytes_total = 0;  // the file's size when it was opened
    std::uint64_t lines_read = 0;   // lines of this file read so far: 1 at its first line
};

// What a conversion needs from the window that runs it.
class ConversionHost {
  public:
    virtual ~ConversionHost() = default;

    // Check marks of the Units item "MPH" and the Alert Type item "Always Shown"; read once
    // per point list, before its files are opened.
    virtual bool miles_per_hour() const = 0;
    virtual bool always_shown() const = 0;

    // Check mark of the File item "Also Write GPI": each point list then also gets a Garmin
    // POI file beside its GPX file. Read once per point list, with the marks above.
    virtual bool also_write_gpi() const { return false; }
    // The time a GPI file records as its creation; hosts with a clock of their own give it.
    // Each file gets a later one when this would repeat an earlier file's (see
    // gpi::creation_time_for).
    virtual std::chrono::system_clock::time_point gpi_creation_time() const {
        return std::chrono::system_clock::now();
    }
    // The icon a GPI file gets when its list has none of its own beside it (empty: none).
    virtual std::filesystem::path delivered_gpi_icon() const { return {}; }
    // The creation time of the last GPI file begun through this host, in Garmin seconds: the
    // next one is later, wherever it goes.
    std::optional<std::uint32_t>& last_gpi_creation() { return m_last_gpi_creation; }

    // The list converted, and its GPI file is in place at gpi_path (with Also Write GPI only):
    // the moment to send it on to a GPS unit. What the host does is its own; the conversion
    // has succeeded whatever happens here.
    virtual void gpi_file_written(const std::string& /*gpi_path*/) {}

    // The alert table as it is now, unsaved edits included; read at every lookup.
    virtual const AlertTable& alert_table() const = 0;

    // The name of the unit file the alert table was loaded from, for a message about one of
    // its rows ("Type mismatch in row 14 of 'mph.csv'").
    virtual std::string alert_table_file_name() const {
        return miles_per_hour() ? "mph.csv" : "kph.csv";
    }

    // The user's number notation, for reading the numbers of the alert table.
    virtual NumberNotation number_notation() const = 0;

    // Appends txt and a line end to the status box.
    virtual void status(const std::string& txt) = 0;

    // Called after every line of a point list: lets the window handle its pending events.
    virtual void process_events(const ConversionProgress& progress) = 0;

    virtual UserDialogs& dialogs() = 0;

  private:
    std::optional<std::uint32_t> m_last_gpi_creation;
};

}  // namespace speedvane
