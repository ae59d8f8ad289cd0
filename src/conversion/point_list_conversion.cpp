#include "conversion/point_list_conversion.h"

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <new>
#include <optional>
#include <string_view>
#include <vector>

#include "common/failure.h"
#include "common/file_names.h"
#include "common/number_reading.h"
#include "common/path_text.h"
#include "common/xml_text.h"
#include "conversion/conversion_stopped.h"
#include "conversion/coordinate_check.h"
#include "conversion/gpi_icon_choice.h"
#include "conversion/line_failure_causes.h"
#include "conversion/line_shape.h"
#include "conversion/list_title.h"
#include "conversion/padded_line.h"
#include "conversion/point_line.h"
#include "conversion/point_list_files.h"
#include "conversion/points_by_speed.h"
#include "conversion/proximity_memo.h"
#include "conversion/waypoint.h"
#include "gpi/creation_time.h"

namespace speedvane {
namespace {

constexpr std::string_view kUtf8ByteOrderMark = "\xEF\xBB\xBF";

// Turns the lines of one point list into waypoints: each line is split, checked, looked up
// and written, in that order; a line that fails ends the conversion with a Failure that
// names the line.
class PointListConverter {
  public:
    // ftitle chooses the table's rows; shown_title names the list in descriptions.
    PointListConverter(const std::string& ftitle, const std::string& shown_title,
                       ConversionHost& host, bool miles_per_hour, bool always_shown,
                       ListOutputs& outputs)
        : m_shown_title(shown_title),
          m_always_shown(always_shown),
          m_memo(host.alert_table(), ftitle, host.number_notation(), miles_per_hour),
          m_outputs(outputs),
          m_coordinates_wanted(outputs.gpi_path().has_value()),
          m_alert_table_file(host.alert_table_file_name()) {
        if (auto speed = speed_in_title(ftitle)) {
            m_title_speed_text.start() = std::move(*speed);
            m_title_speed = m_title_speed_text.line();
        }
    }

    // What the status box says about points whose speed the table has no row for, after the
    // list's Converted line: none, one or two lines.
    std::vector<std::string> speed_notes() const {
        std::vector<std::string> notes;
        if (const std::uint64_t points = m_unknown_speed_used.points(); points > 0) {
            const bool one = points == 1;
            notes.push_back(std::to_string(points) + (one ? " point has " : " points have ") +
                            (m_unknown_speed_used.speeds() == 1 ? "a speed" : "speeds") +
                            " with no row in the table (" + m_unknown_speed_used.listing() +
                            ") and got the distance for an unknown speed");
        }
        if (const std::uint64_t points = m_without_distance.points(); points > 0) {
            const bool one = points == 1;
            notes.push_back(std::to_string(points) + (one ? " point" : " points") +
                            " got no alert distance: the table has no row for " +
                            (one ? "its" : "their") + " speed nor for an unknown speed (" +
                            m_without_distance.listing() +
                            "); add a row with the speed Unknown to give them one");
        }
        return notes;
    }

    // Converts one line (line_number counts from 1).
    void handle_line(PaddedLine line, std::uint64_t line_number) {
        LineShape shape = shape_of(line);
        if (!shape.plain) {
            unsigned code = 0;
            if (!m_normaliser.normalise(line, shape, code)) {
                fail(FailureKind::InvalidCharacter, line_number, cause_of_bad_character(code));
            }
        }
        if (!line.empty() && line[0] == ';') {
            return;  // a comment line
        }
        const PointLine point = split_point_line(line, shape);
        check_coordinates(line, point, line_number);
        m_first_point = false;

        Waypoint waypoint;
        waypoint.lat = point.lat;
        waypoint.lon = point.lon;
        if (m_coordinates_wanted) {
            // Checked above as plain decimal numbers, so the reading cannot fail.
            waypoint.latitude = parse_plain_decimal(point.lat.text()).value_or(0);
            waypoint.longitude = parse_plain_decimal(point.lon.text()).value_or(0);
        }
        waypoint.plain = shape.plain;
        if (point.field_count == 2) {
            waypoint.bare = true;
            m_outputs.add(waypoint);
            return;
        }
        // A point without a speed of its own in a list titled "...@50.csv" is a 50 point, but
        // its name stays as written.
        PaddedLine speed = point.speed_tag();
        const bool own_speed = point.has_speed_tag() && !speed.is("-1");
        if (!own_speed && !m_title_speed.empty()) {
            speed = m_title_speed;
        }
        const bool speed_zero = speed.is("0");  // wants no alert and adds no copy
        const bool no_speed = speed.is("-1");
        // The lookup fails before anything of the point is written (what a failed line wrote
        // would be thrown away with the temporary file anyway).
        const TagAnswer& answer = look_up(speed, line_number);
        waypoint.proximity = answer.proximity;
        waypoint.speed = answer.speed;
        waypoint.speed_tag = speed;
        waypoint.name_text = speed_zero && own_speed ? point.point_name() : point.name;
        waypoint.has_comment = point.field_count == 4;
        waypoint.comment = point.comment;
        m_outputs.add(waypoint);
        if (m_always_shown && !speed_zero && !no_speed) {
            waypoint.name_text = point.point_name();
            waypoint.always_shown_copy = true;
            waypoint.has_comment = false;
            m_outputs.add(waypoint);
        }
    }

  private:
    void check_coordinates(PaddedLine line, const PointLine& point,
                           std::uint64_t line_number) const {
        if (point.field_count < 2) {
            fail(FailureKind::SubscriptOutOfRange, line_number,
                 cause_of_missing_fields(line, line_number));
        }
        if (!is_latitude(point.lat)) {
            fail(FailureKind::InvalidLatitude, line_number,
                 cause_of_bad_coordinate(point, true, line_number, m_first_point));
        }
        if (!is_longitude(point.lon)) {
            fail(FailureKind::InvalidLongitude, line_number,
                 cause_of_bad_coordinate(point, false, line_number, m_first_point));
        }
    }

    const TagAnswer& look_up(PaddedLine speed, std::uint64_t line_number) {
        const TagAnswer& answer = m_memo.find(speed);
        const Proximity& proximity = *answer.proximity;
        switch (proximity.status) {
            case Proximity::Status::Found:
                break;
            case Proximity::Status::SpeedNotANumber:
                fail(FailureKind::TypeMismatch, line_number, cause_of_bad_speed(speed.text()));
            case Proximity::Status::DistanceNotANumber:
                // The fault is in the table, not in the list: the message names the row.
                throw Failure::at(
                    FailureKind::TypeMismatch,
                    FailurePlace::table_row(proximity.row, m_alert_table_file, m_shown_title),
                    "the distance " + quoted_for_message(proximity.distance) +
                        " is not a number: type a number into that row of the table, or "
                        "correct the file");
        }
        switch (proximity.source) {
            case Proximity::Source::SpeedRow:
            case Proximity::Source::NoAlertWanted:
                break;
            case Proximity::Source::UnknownSpeed:
                m_unknown_speed_used.add(speed.text(), line_number);
                break;
            case Proximity::Source::NoRow:
                m_without_distance.add(speed.text(), line_number);
                break;
        }
        return answer;
    }

    [[noreturn]] void fail(FailureKind kind, std::uint64_t line_number,
                           std::string_view cause) const {
        throw Failure::at(kind, FailurePlace::list_line(line_number, m_shown_title), cause);
    }

    const std::string& m_shown_title;
    bool m_always_shown;
    LineNormaliser m_normaliser;
    ProximityMemo m_memo;
    ListOutputs& m_outputs;
    // Only the GPI file takes the coordinates as numbers: a list without one is not slowed
    // by reading them (two readings a line took a GPX-only conversion of a million lines from
    // 118 to 168 ms of processor time).
    bool m_coordinates_wanted;
    RebuiltLine m_title_speed_text;
    PaddedLine m_title_speed;  // empty when the title names no speed
    PointsBySpeed m_unknown_speed_used;
    PointsBySpeed m_without_distance;
    std::string m_alert_table_file;
    bool m_first_point = true;  // no point line came yet: a header row may stand here
};

// The GPI file's category: the file title without its extension ("Fixed.csv" gives "Fixed").
std::string title_without_extension(const std::string& ftitle) {
    const std::string stem = utf8_from_path(path_from_utf8(ftitle).stem());
    return stem.empty() ? ftitle : stem;
}

// Room for the GPI points of a list of this many bytes: a point line takes 16 bytes or more,
// most of them more than twice that, so one point each 16 bytes (up to a few million) is
// seldom outgrown, and the room a list does not use is never touched.
std::size_t expected_points(std::uint64_t list_bytes) {
    constexpr std::uint64_t kLargestExpectation = 4'000'000;
    return static_cast<std::size_t>(std::min<std::uint64_t>(list_bytes / 16, kLargestExpectation));
}

}  // namespace

std::uint64_t convert_point_list(const std::string& fname, const std::string& ftitle,
                                 ConversionHost& host, OutputsOfRun* run) {
    const std::string shown_title = readable_file_name(ftitle);
    const bool miles_per_hour = host.miles_per_hour();
    const bool always_shown = host.always_shown();
    OutputChoices choices;
    choices.also_gpi = host.also_write_gpi();
    std::string icon_note;
    if (choices.also_gpi) {
        choices.gpi_category = title_without_extension(ftitle);
        choices.miles_per_hour = miles_per_hour;
        GpiIconChoice icon =
            choose_gpi_icon(path_from_utf8(fname), host.delivered_gpi_icon(),
                            readable_file_name(file_name_in(path_from_utf8(gpi_path_for(fname)))));
        icon_note = std::move(icon.note);
        choices.gpi_icon = std::move(icon.icon);
        std::optional<std::uint32_t>& last_created = host.last_gpi_creation();
        const std::filesystem::path gpi_folder = path_from_utf8(gpi_path_for(fname)).parent_path();
        if (run != nullptr && last_created && !run->first_gpi_in(gpi_folder)) {
            // The run has looked at this folder's GPI files already; those written there since
            // are its own, none newer than the last one. Looking again for every list would
            // make a batch in one folder quadratic in its number of lists.
            last_created =
                std::max(gpi::garmin_time(host.gpi_creation_time()),
                         *last_created == UINT32_MAX ? *last_created : *last_created + 1);
        } else {
            last_created =
                gpi::creation_time_for(gpi_folder, host.gpi_creation_time(), last_created);
        }
        choices.gpi_created = *last_created;
    }
    choices.run = run;
    const std::string list_name = readable_file_name(file_name_in(path_from_utf8(fname)));
    ListOutputs outputs(fname, list_name, std::move(choices));

    PointListFiles files(fname, list_name);
    if (auto named = other_units_in_title(ftitle, miles_per_hour)) {
        const std::string in_use = miles_per_hour ? "MPH" : "KPH";
        const std::string other = miles_per_hour ? "KPH" : "MPH";
        host.status("Warning: '" + shown_title + "' is named for " + *named +
                    " but is converted with the " + in_use + " table; switch the units to " +
                    other + " if its speeds are in " + (miles_per_hour ? "km/h" : "mph"));
    }
    PaddedLineReader& reader = files.reader();
    outputs.begin(expected_points(reader.file_size()));
    PointListConverter converter(ftitle, shown_title, host, miles_per_hour, always_shown, outputs);
    std::uint64_t line_count = 0;
    PaddedLine line;
    ConversionProgress progress{shown_title, 0, reader.file_size()};
    try {
        while (reader.next_line(line)) {
            if (line_count == 0 && line.text().starts_with(kUtf8ByteOrderMark)) {
                line = line.from(kUtf8ByteOrderMark.size());
            }
            converter.handle_line(line, line_count + 1);
            ++line_count;
            outputs.written();
            progress.bytes_read = reader.bytes_consumed();
            progress.lines_read = line_count;
            host.process_events(progress);
            stop_if_asked();
        }
    } catch (const Failure& failure) {
        if (failure.kind() == FailureKind::ReadError) {
            throw Failure::at(FailureKind::ReadError,
                              FailurePlace::list_line(line_count + 1, shown_title),
                              failure.cause() + ": check the disk or the card the list is on");
        }
        throw;
    } catch (const std::bad_alloc&) {
        // A line too long for memory fails alone: what it took is given back on the way out.
        throw Failure::at(FailureKind::OutOfMemory,
                          FailurePlace::list_line(line_count + 1, shown_title),
                          "the line is too long for the memory Speedvane may use: check that "
                          "the file is a point list, one point a line");
    }
    outputs.finish();
    files.check_before_replacing();
    // From here to the list's rename nothing stops the list: it ends converted.
    stop_if_asked();
    outputs.commit();

    host.status("Converted '" + shown_title + "' - " + std::to_string(line_count) + " Items");
    if (!icon_note.empty()) {
        host.status(icon_note);
    }
    for (const std::string& note : converter.speed_notes()) {
        host.status(note);
    }

    files.rename_list_to_old(outputs.gpx_name());
    if (outputs.gpi_path()) {
        host.gpi_file_written(*outputs.gpi_path());
    }
    return line_count;
}

bool convert(const std::string& fname, const std::string& ftitle, ConversionHost& host,
             OutputsOfRun* run) {
    // The status box keeps a line for the list before its error box opens, so that the log
    // tells every list's outcome after the boxes are closed.
    const std::string shown_title = readable_file_name(ftitle);
    auto report = [&](const std::string& summary, const std::string& description) {
        host.status("Not converted '" + shown_title + "': " + summary);
        host.dialogs().show_message("Error : " + description, kConversionErrorTitle,
                                    MessageIcon::Critical);
    };
    try {
        convert_point_list(fname, ftitle, host, run);
        return true;
    } catch (const Failure& failure) {
        report(failure.summary(), failure.description());
    } catch (const std::bad_alloc&) {
        const char* kind = failure_kind_name(FailureKind::OutOfMemory);
        report(kind, std::string(kind) + ": '" + shown_title +
                         "' was not converted: close other programs and try again");
    } catch (const std::exception& error) {
        // Anything unforeseen (a file system error) is reported the same way.
        report(error.what(), error.what());
    }
    return false;
}

}  // namespace speedvane
