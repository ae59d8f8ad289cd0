#include "conversion/point_list_conversion.h"

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <new>
#include <optional>
#include <string_view>
#include <vector>

#include "common/failure.h"
#include "common/number_reading.h"
#include "common/path_text.h"
#include "common/replacement_file.h"
#include "common/xml_text.h"
#include "conversion/coordinate_check.h"
#include "conversion/gpi_waypoints.h"
#include "conversion/gpx_writer.h"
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
    PointListConverter(const std::string& ftitle, ConversionHost& host, bool miles_per_hour,
                       bool always_shown, TextBlock& gpx_out, WaypointSink* second_receiver)
        : m_ftitle(ftitle),
          m_always_shown(always_shown),
          m_memo(host.alert_table(), ftitle, host.number_notation(), miles_per_hour),
          m_gpx(gpx_out),
          m_second_receiver(second_receiver) {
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
                char text[16];
                std::snprintf(text, sizeof text, "U+%04X", code);
                fail(FailureKind::InvalidCharacter, text, line_number);
            }
        }
        if (!line.empty() && line[0] == ';') {
            return;  // a comment line
        }
        const PointLine point = split_point_line(line, shape);
        check_coordinates(point, line_number);

        Waypoint waypoint;
        waypoint.lat = point.lat;
        waypoint.lon = point.lon;
        // Checked above as plain decimal numbers, so the reading cannot fail.
        waypoint.latitude = parse_plain_decimal(point.lat.text()).value_or(0);
        waypoint.longitude = parse_plain_decimal(point.lon.text()).value_or(0);
        waypoint.plain = shape.plain;
        if (point.field_count == 2) {
            waypoint.bare = true;
            write(waypoint);
            return;
        }
        // A point without a speed of its own in a list titled "...@50.csv" is a 50 point, but
        // its name stays as written.
        PaddedLine speed = point.speed_tag();
        const bool own_speed = point.has_speed_tag() && speed.text() != "-1";
        if (!own_speed && !m_title_speed.empty()) {
            speed = m_title_speed;
        }
        const bool speed_zero = speed.text() == "0";  // wants no alert and adds no copy
        const bool no_speed = speed.text() == "-1";
        // The lookup fails before anything of the point is written (what a failed line wrote
        // would be thrown away with the temporary file anyway).
        const TagAnswer& answer = look_up(speed, line_number);
        waypoint.proximity = answer.proximity;
        waypoint.speed = answer.speed;
        waypoint.speed_tag = speed;
        waypoint.name_text = speed_zero && own_speed ? point.point_name() : point.name;
        waypoint.has_comment = point.field_count == 4;
        waypoint.comment = point.comment;
        write(waypoint);
        if (m_always_shown && !speed_zero && !no_speed) {
            waypoint.name_text = point.point_name();
            waypoint.always_shown_copy = true;
            waypoint.has_comment = false;
            write(waypoint);
        }
    }

  private:
    void check_coordinates(const PointLine& point, std::uint64_t line_number) const {
        if (point.field_count < 2) {
            fail(FailureKind::SubscriptOutOfRange, {}, line_number);
        }
        if (!is_latitude(point.lat)) {
            fail(FailureKind::InvalidLatitude, quoted_for_message(point.lat.text()), line_number);
        }
        if (!is_longitude(point.lon)) {
            fail(FailureKind::InvalidLongitude, quoted_for_message(point.lon.text()), line_number);
        }
    }

    const TagAnswer& look_up(PaddedLine speed, std::uint64_t line_number) {
        const TagAnswer& answer = m_memo.find(speed);
        const Proximity& proximity = *answer.proximity;
        switch (proximity.status) {
            case Proximity::Status::Found:
                break;
            case Proximity::Status::SpeedNotANumber:
                fail(FailureKind::TypeMismatch, {}, line_number,
                     ": the speed " + quoted_for_message(speed.text()) + " is not a number");
            case Proximity::Status::DistanceNotANumber:
                fail(FailureKind::TypeMismatch, {}, line_number,
                     ": the alert distance " + quoted_for_message(proximity.distance) +
                         " is not a number");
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

    // The GPX file gets every waypoint, and a second receiver, when one is set, after it.
    void write(const Waypoint& waypoint) {
        m_gpx.write(waypoint);
        if (m_second_receiver != nullptr) {
            m_second_receiver->receive(waypoint);
        }
    }

    [[noreturn]] void fail(FailureKind kind, std::string_view detail, std::uint64_t line_number,
                           std::string_view after = {}) const {
        std::string description = failure_kind_name(kind);
        if (!detail.empty()) {
            description += ' ';
            description += detail;
        }
        description += " in line " + std::to_string(line_number) + " of '" + m_ftitle + "'";
        description += after;
        throw Failure(kind, std::move(description), static_cast<std::int64_t>(line_number));
    }

    const std::string& m_ftitle;
    bool m_always_shown;
    LineNormaliser m_normaliser;
    ProximityMemo m_memo;
    GpxWriter m_gpx;
    WaypointSink* m_second_receiver;
    RebuiltLine m_title_speed_text;
    PaddedLine m_title_speed;  // empty when the title names no speed
    PointsBySpeed m_unknown_speed_used;
    PointsBySpeed m_without_distance;
};

// Hands each waypoint on to two receivers in turn: the GPI file and one of the caller's.
class TwoReceivers : public WaypointSink {
  public:
    TwoReceivers(WaypointSink& first, WaypointSink& second) : m_first(first), m_second(second) {}
    void receive(const Waypoint& waypoint) override {
        m_first.receive(waypoint);
        m_second.receive(waypoint);
    }

  private:
    WaypointSink& m_first;
    WaypointSink& m_second;
};

std::string file_name_of(const std::string& path) {
    return file_name_in(path_from_utf8(path));
}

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

std::string gpx_path_for(const std::string& fname) {
    const std::size_t name_start = fname.find_last_of(kPathSeparators) + 1;  // 0: no folder
    if (name_start == fname.size()) {
        throw Failure(FailureKind::InvalidArgument,
                      "Invalid argument: " + quoted_for_message(fname) + " names no file");
    }
    // Walk back four UTF-8 characters: a continuation byte (10xxxxxx) belongs to the one before.
    std::size_t end = fname.size();
    for (int characters = 0; characters < 4 && end > name_start; ++characters) {
        --end;
        while (end > name_start && (static_cast<unsigned char>(fname[end]) & 0xC0u) == 0x80u) {
            --end;
        }
    }
    if (end <= name_start) {
        // A name of four characters or fewer: the GPX file stays in the list's folder.
        return fname + ".gpx";
    }
    return fname.substr(0, end) + ".gpx";
}

std::string gpi_path_for(const std::string& fname) {
    std::string path = gpx_path_for(fname);
    path.replace(path.size() - 4, 4, ".gpi");
    return path;
}

std::uint64_t convert_point_list(const std::string& fname, const std::string& ftitle,
                                 ConversionHost& host, WaypointSink* second_receiver) {
    const std::string gpx_path = gpx_path_for(fname);
    const bool miles_per_hour = host.miles_per_hour();
    const bool always_shown = host.always_shown();
    const bool also_gpi = host.also_write_gpi();
    const std::string gpi_path = also_gpi ? gpi_path_for(fname) : std::string();

    PointListFiles files(fname, gpx_path, gpi_path);
    if (auto named = other_units_in_title(ftitle, miles_per_hour)) {
        const std::string in_use = miles_per_hour ? "MPH" : "KPH";
        const std::string other = miles_per_hour ? "KPH" : "MPH";
        host.status("Warning: '" + ftitle + "' is named for " + *named +
                    " but is converted with the " + in_use + " table; switch the units to " +
                    other + " if its speeds are in " + (miles_per_hour ? "km/h" : "mph"));
    }
    PaddedLineReader& reader = files.reader();
    ReplacementFile& gpx_file = files.gpx();
    GpxWriter(gpx_file.buffer()).write_header();

    std::optional<GpiWaypoints> gpi;
    std::optional<TwoReceivers> both;
    if (also_gpi) {
        std::optional<std::uint32_t>& last_created = host.last_gpi_creation();
        last_created = gpi::creation_time_for(path_from_utf8(gpi_path).parent_path(),
                                              host.gpi_creation_time(), last_created);
        gpi.emplace(path_from_utf8(gpi_path), file_name_of(gpi_path),
                    title_without_extension(ftitle), miles_per_hour, *last_created);
        gpi->file().expect_points(expected_points(reader.file_size()));
        if (second_receiver != nullptr) {
            second_receiver = &both.emplace(*gpi, *second_receiver);
        } else {
            second_receiver = &*gpi;
        }
    }
    PointListConverter converter(ftitle, host, miles_per_hour, always_shown, gpx_file.buffer(),
                                 second_receiver);
    std::uint64_t line_count = 0;
    PaddedLine line;
    ConversionProgress progress{ftitle, 0, reader.file_size()};
    try {
        while (reader.next_line(line)) {
            if (line_count == 0 && line.text().starts_with(kUtf8ByteOrderMark)) {
                line = line.from(kUtf8ByteOrderMark.size());
            }
            converter.handle_line(line, line_count + 1);
            ++line_count;
            gpx_file.written();
            progress.bytes_read = reader.bytes_consumed();
            progress.lines_read = line_count;
            host.process_events(progress);
        }
    } catch (const Failure& failure) {
        if (failure.kind() == FailureKind::ReadError) {
            throw Failure(
                FailureKind::ReadError,
                "Read error in line " + std::to_string(line_count + 1) + " of '" + ftitle + "'",
                static_cast<std::int64_t>(line_count + 1));
        }
        throw;
    } catch (const std::bad_alloc&) {
        // A line too long for memory fails alone: what it took is given back on the way out.
        throw Failure(
            FailureKind::OutOfMemory,
            "Out of memory in line " + std::to_string(line_count + 1) + " of '" + ftitle + "'",
            static_cast<std::int64_t>(line_count + 1));
    }
    GpxWriter(gpx_file.buffer()).write_footer();
    files.replace_gpx(gpi ? &gpi->file() : nullptr);

    host.status("Converted '" + ftitle + "' - " + std::to_string(line_count) + " Items");
    for (const std::string& note : converter.speed_notes()) {
        host.status(note);
    }

    files.rename_list_to_old();
    return line_count;
}

void convert(const std::string& fname, const std::string& ftitle, ConversionHost& host) {
    try {
        convert_point_list(fname, ftitle, host);
    } catch (const Failure& failure) {
        host.dialogs().show_message("Error : " + failure.description(), kConversionErrorTitle,
                                    MessageIcon::Critical);
    } catch (const std::bad_alloc&) {
        host.dialogs().show_message("Error : Out of memory: '" + ftitle + "' was not converted",
                                    kConversionErrorTitle, MessageIcon::Critical);
    } catch (const std::exception& error) {
        // Anything unforeseen (a file system error) is reported the same way.
        host.dialogs().show_message(std::string("Error : ") + error.what(), kConversionErrorTitle,
                                    MessageIcon::Critical);
    }
}

}  // namespace speedvane
