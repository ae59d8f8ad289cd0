#include "conversion/point_list_conversion.h"

#include <algorithm>
#include <array>
#include <cstdio>
#include <new>
#include <optional>
#include <string_view>
#include <vector>

#include "common/byte_scan.h"
#include "common/failure.h"
#include "common/number_reading.h"
#include "common/number_writing.h"
#include "common/replacement_file.h"
#include "common/text_block.h"
#include "common/text_line_reader.h"
#include "common/xml_text.h"
#include "conversion/distance_lookup.h"
#include "conversion/gpx_writer.h"
#include "conversion/point_list_files.h"
#include "conversion/quoted_fields.h"

namespace speedvane {
namespace {

constexpr std::string_view kUtf8ByteOrderMark = "\xEF\xBB\xBF";

// The fields of one point line that the GPX file uses: the line split at every comma, with
// no trimming (a line with quotes: see QuotedLineSplitter); fields after the fourth are not
// split off.
struct PointFields {
    std::array<std::string_view, 4> field;
    std::size_t count = 0;  // 1 to 4: how many of the first four fields the line has
    std::size_t name_at = std::string_view::npos;  // the first '@' in the name (field 3)
};

// The fields at the first commas of a line (count of them, at most four are needed), and the
// name's '@' from the line's first '@' (npos for none). The positions lie inside the line, so
// the fields are cut without further checks.
PointFields fields_at_commas(std::string_view line, const std::size_t* commas, std::size_t count,
                             std::size_t first_at) {
    PointFields fields;
    const char* const text = line.data();
    auto cut = [text](std::size_t start, std::size_t end) {
        return std::string_view(text + start, end - start);
    };
    switch (count) {
        case 0:
            fields.field[0] = line;
            fields.count = 1;
            return fields;
        case 1:
            fields.field[0] = cut(0, commas[0]);
            fields.field[1] = cut(commas[0] + 1, line.size());
            fields.count = 2;
            return fields;
        case 2:
            fields.field[2] = cut(commas[1] + 1, line.size());
            fields.count = 3;
            break;
        default:
            // The fifth and later fields are ignored.
            fields.field[2] = cut(commas[1] + 1, commas[2]);
            fields.field[3] = cut(commas[2] + 1, count == 4 ? commas[3] : line.size());
            fields.count = 4;
            break;
    }
    fields.field[0] = cut(0, commas[0]);
    fields.field[1] = cut(commas[0] + 1, commas[1]);
    const std::size_t name_start = commas[1] + 1;
    if (first_at == std::string_view::npos || first_at >= name_start + fields.field[2].size()) {
        fields.name_at = std::string_view::npos;  // none, or only in the comment
    } else if (first_at >= name_start) {
        fields.name_at = first_at - name_start;
    } else {
        fields.name_at = fields.field[2].find('@');  // an '@' in a coordinate, which fails anyway
    }
    return fields;
}

PointFields split_point_line(std::string_view line) {
    std::size_t commas[4];
    std::size_t count = 0;
    for (std::size_t comma = line.find(','); comma != std::string_view::npos && count < 4;
         comma = line.find(',', comma + 1)) {
        commas[count++] = comma;
    }
    return fields_at_commas(line, commas, count, line.find('@'));
}

// Feet to metres as the alert table's distances are turned into Proximity values: the text
// read in the user's notation, divided by 3.28 feet per metre, passed through the general
// number form and read back (which drops digits beyond the fifteenth), then written with two
// decimals. The round trip always uses the period, so the result never depends on the
// notation, and Proximity always has a period as separator. Nothing when the feet text is no
// number.
std::optional<std::string> feet_to_metres(std::string_view feet, const NumberNotation& notation) {
    auto value = parse_number_strict(feet, notation);
    if (!value) {
        return std::nullopt;
    }
    constexpr NumberNotation kPeriod = NumberNotation::period();
    const double rounded = read_number_lenient(general_number_form(*value / 3.28, kPeriod));
    return write_pattern(rounded, 2, kPeriod);
}

// Every line the converter looks at, read or rebuilt, is followed by this many readable bytes,
// so that the scan, a coordinate, a short field and a speed tag are each read in whole loads.
constexpr std::size_t kReadableAfterLine = TextLineReader::kReadableAfterLine;
static_assert(kReadableAfterLine >= kDecimalWindow && kReadableAfterLine >= kReadableAfterScan &&
              kReadableAfterLine >= gpx::kFieldReadable &&
              kReadableAfterLine >= sizeof(std::uint64_t));
static_assert(QuotedLineSplitter::kReadableAfter >= kReadableAfterLine);

// The speed tag of a name without '@', with readable bytes after it like a tag in a line.
constexpr char kNoSpeedText[kReadableAfterLine] = "-1";
constexpr std::string_view kNoSpeed(kNoSpeedText, 2);

// The line rebuilt in text, with the readable bytes after it that every line has.
std::string_view line_with_room_after(std::string& text) {
    const std::size_t size = text.size();
    text.append(kReadableAfterLine, '\0');
    return std::string_view(text.data(), size);
}

// A latitude within -90..90 or a longitude within -180..180 (180 itself excluded), compared
// exactly on the decimal digits, so that no rounding lets "90.0000000000000001" through. Both
// are fields of a line, with readable bytes after it.
bool is_latitude(std::string_view text) {
    const DecimalMagnitude magnitude = compare_decimal_magnitude_in_window(text, 90);
    return magnitude.valid && magnitude.against_limit <= 0;
}

bool is_longitude(std::string_view text) {
    const DecimalMagnitude magnitude = compare_decimal_magnitude_in_window(text, 180);
    return magnitude.valid &&
           (magnitude.against_limit < 0 || (magnitude.against_limit == 0 && magnitude.negative));
}

class PointListConverter {
  public:
    PointListConverter(const std::string& ftitle, ConversionHost& host, bool miles_per_hour,
                       bool always_shown)
        : m_ftitle(ftitle),
          m_miles_per_hour(miles_per_hour),
          m_always_shown(always_shown),
          m_table(host.alert_table()),
          m_notation(host.number_notation()),
          m_lookup(m_table, ftitle, m_notation) {}

    // Writes the GPX lines of one line of the point list (line_number counts from 1), as the
    // reader gives it: kReadableAfterLine bytes after it can be read.
    void handle_line(std::string_view line, std::uint64_t line_number, TextBlock& out);

  private:
    // The extension block of a row's distance (row 0: no row applies), ready to be written, or
    // none when that distance cannot be a Proximity value.
    struct RowBlock {
        bool usable = false;
        std::string text;
    };

    template <gpx::FieldText mode>
    void write_point(const PointFields& fields, std::uint64_t line_number, TextBlock& out);
    [[noreturn]] void fail(FailureKind kind, std::string_view detail, std::uint64_t line_number,
                           std::string_view after = {}) const;
    // The block for a speed tag of a line (eight bytes from its start can be read).
    const std::string& block_for(std::string_view speed, std::uint64_t line_number);
    RowBlock make_block(std::size_t row) const;
    const std::string& distance_of(std::size_t row) const {
        static const std::string kNone;
        return row == 0 ? kNone : m_table.cell(row, AlertColumn::Distance);
    }

    const std::string& m_ftitle;
    bool m_miles_per_hour;
    bool m_always_shown;
    const AlertTable& m_table;
    NumberNotation m_notation;
    DistanceLookup m_lookup;
    // Blocks by row, built at first use and dropped whenever the table changes.
    std::vector<std::optional<RowBlock>> m_blocks;
    std::uint64_t m_blocks_revision = 0;
    // The blocks of the speed tags of up to eight bytes met so far, while the table stays as
    // it is, in pairs of places chosen by the tag's bytes. A list uses a few tags, so almost
    // every line finds its block at the first or second place it looks, whatever the order of
    // the speeds; a tag that finds both places taken by others takes the second one.
    struct KnownTag {
        std::uint64_t bytes = 0;  // the tag's bytes, the first one lowest
        std::size_t size = 0;
        const std::string* block = nullptr;  // none: the place is free
    };
    static constexpr unsigned kKnownTagPairBits = 5;
    std::array<KnownTag, 2u << kKnownTagPairBits> m_known_tags{};
    std::uint64_t m_known_tags_revision = 0;
    std::string m_decoded;        // the line as UTF-8, when it was not UTF-8 already
    QuotedLineSplitter m_quoted;  // lines with double quotes
};

void PointListConverter::fail(FailureKind kind, std::string_view detail, std::uint64_t line_number,
                              std::string_view after) const {
    std::string description = failure_kind_name(kind);
    if (!detail.empty()) {
        description += ' ';
        description += detail;
    }
    description += " in line " + std::to_string(line_number) + " of '" + m_ftitle + "'";
    description += after;
    throw Failure(kind, std::move(description), static_cast<std::int64_t>(line_number));
}

PointListConverter::RowBlock PointListConverter::make_block(std::size_t row) const {
    const std::string& distance = distance_of(row);
    if (m_miles_per_hour) {
        auto metres = feet_to_metres(distance, m_notation);
        return metres ? RowBlock{true, gpx::extension_block_and_end(*metres)} : RowBlock{};
    }
    if (!distance.empty() && !parse_plain_decimal(distance)) {
        return RowBlock{};
    }
    return RowBlock{true, gpx::extension_block_and_end(distance)};
}

const std::string& PointListConverter::block_for(std::string_view speed,
                                                 std::uint64_t line_number) {
    if (m_known_tags_revision != m_table.revision()) {
        m_known_tags.fill(KnownTag{});
        m_known_tags_revision = m_table.revision();
    }
    const bool short_tag = speed.size() <= sizeof(std::uint64_t);
    KnownTag* pair = nullptr;
    std::uint64_t bytes = 0;
    if (short_tag) {
        // The tag lies in its line, so the eight bytes from its start can be read.
        bytes = byte_scan::load(speed.data());
        if (speed.size() < sizeof bytes) {
            bytes &= (std::uint64_t{1} << (8 * speed.size())) - 1;
        }
        const std::uint64_t mixed = (bytes ^ speed.size()) * 0x9E3779B97F4A7C15u;
        pair = &m_known_tags[2 * static_cast<std::size_t>(mixed >> (64 - kKnownTagPairBits))];
        for (const KnownTag* known : {pair, pair + 1}) {
            if (known->bytes == bytes && known->size == speed.size() && known->block != nullptr) {
                return *known->block;
            }
        }
    }
    std::size_t row = 0;
    try {
        row = m_lookup.find_row(speed);
    } catch (const Failure&) {
        fail(FailureKind::TypeMismatch, {}, line_number,
             ": the speed " + quoted_for_message(speed) + " is not a number");
    }
    if (m_blocks_revision != m_table.revision() || m_blocks.size() != m_table.row_count()) {
        m_blocks.assign(m_table.row_count(), std::nullopt);
        m_blocks_revision = m_table.revision();
    }
    std::optional<RowBlock>& block = m_blocks[row];
    if (!block) {
        block = make_block(row);
    }
    if (!block->usable) {
        const std::string& distance = distance_of(row);
        fail(FailureKind::TypeMismatch, {}, line_number,
             distance.empty()
                 ? ": no alert distance applies to the speed " + quoted_for_message(speed)
                 : ": the alert distance " + quoted_for_message(distance) + " is not a number");
    }
    if (pair != nullptr) {
        KnownTag& place = pair->block == nullptr ? pair[0] : pair[1];
        place = KnownTag{bytes, speed.size(), &block->text};
    }
    return block->text;
}

template <gpx::FieldText mode>
void PointListConverter::write_point(const PointFields& fields, std::uint64_t line_number,
                                     TextBlock& out) {
    if (fields.count < 2) {
        fail(FailureKind::SubscriptOutOfRange, {}, line_number);
    }
    const std::string_view lon = fields.field[0];
    const std::string_view lat = fields.field[1];
    if (!is_latitude(lat)) {
        fail(FailureKind::InvalidLatitude, quoted_for_message(lat), line_number);
    }
    if (!is_longitude(lon)) {
        fail(FailureKind::InvalidLongitude, quoted_for_message(lon), line_number);
    }
    const gpx::Field lat_text{lat};
    const gpx::Field lon_text{lon};
    if (fields.count < 3) {
        gpx::append_pieces<mode>(out, gpx::kWaypointLat, lat_text, gpx::kWaypointLon, lon_text,
                                 gpx::kWaypointBare);
        return;
    }
    const std::string_view name_field = fields.field[2];
    const std::size_t at = fields.name_at;
    const std::string_view point_name = name_field.substr(0, at);
    const std::string_view speed =
        at == std::string_view::npos ? kNoSpeed : name_field.substr(at + 1);
    const bool speed_zero = speed.size() == 1 && speed[0] == '0';
    const bool no_speed = speed.size() == 2 && speed[0] == '-' && speed[1] == '1';
    const gpx::Field name{speed_zero ? point_name : name_field};

    // The lookup fails before anything of the point is written; what a failed line wrote is
    // thrown away with the temporary file anyway.
    const std::string& block = block_for(speed, line_number);
    if (fields.count >= 4) {
        gpx::append_pieces<mode>(out, gpx::kWaypointLat, lat_text, gpx::kWaypointLon, lon_text,
                                 gpx::kWaypointName, name, gpx::kNameComment,
                                 gpx::Field{fields.field[3]}, gpx::kCommentEnd,
                                 std::string_view(block));
    } else {
        gpx::append_pieces<mode>(out, gpx::kWaypointLat, lat_text, gpx::kWaypointLon, lon_text,
                                 gpx::kWaypointName, name, gpx::kNameEnd, std::string_view(block));
    }
    if (m_always_shown && !speed_zero && !no_speed) {
        gpx::append_pieces<mode>(out, gpx::kWaypointLat, lat_text, gpx::kWaypointLon, lon_text,
                                 gpx::kWaypointName, gpx::Field{point_name}, std::string_view("-"),
                                 gpx::Field{speed}, gpx::kNameEnd, std::string_view(block));
    }
}

void PointListConverter::handle_line(std::string_view line, std::uint64_t line_number,
                                     TextBlock& out) {
    // Most lines are plain ASCII with nothing to decode, remove or escape: one scan tells,
    // and finds the commas on the way.
    PlainLineScan scan = scan_plain_line(line);
    bool quoted = false;
    if (!scan.plain) {
        const LineCheck check = check_line(line);
        if (check.forbidden_at != std::string_view::npos) {
            char code[16];
            std::snprintf(code, sizeof code, "U+%04X", check.forbidden_code);
            fail(FailureKind::InvalidCharacter, code, line_number);
        }
        if (!check.valid_utf8) {
            // Not UTF-8: a list saved in the Windows Western code page, as spreadsheets do.
            m_decoded.clear();
            append_windows1252_as_utf8(m_decoded, line);
            line = line_with_room_after(m_decoded);
        }
        if (line.find('"') != std::string_view::npos) {
            // Rebuilt without its quotes; a quoted field may hold commas, so the fields are
            // parted where the rebuilt line says.
            const QuotedLine rebuilt = m_quoted.split(line);
            line = rebuilt.text;
            // A spreadsheet quotes every field: without its quotes the line is often plain.
            scan = scan_plain_line(line);
            std::copy_n(rebuilt.separators.begin(), rebuilt.separator_count, scan.commas);
            scan.comma_count = rebuilt.separator_count;
            quoted = true;
        }
    }
    if (!line.empty() && line.front() == ';') {
        return;  // a comment line
    }
    if (scan.plain) {
        write_point<gpx::FieldText::AsTheyStand>(
            fields_at_commas(line, scan.commas, scan.comma_count, scan.first_at), line_number, out);
    } else if (quoted) {
        write_point<gpx::FieldText::Escaped>(
            fields_at_commas(line, scan.commas, scan.comma_count, line.find('@')), line_number,
            out);
    } else {
        write_point<gpx::FieldText::Escaped>(split_point_line(line), line_number, out);
    }
}

}  // namespace

std::string gpx_path_for(const std::string& fname) {
    const std::size_t name_start = fname.rfind('/') + 1;  // 0 without a folder part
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

std::uint64_t convert_point_list(const std::string& fname, const std::string& ftitle,
                                 ConversionHost& host) {
    const std::string gpx_path = gpx_path_for(fname);
    const bool miles_per_hour = host.miles_per_hour();
    const bool always_shown = host.always_shown();

    PointListFiles files(fname, gpx_path);
    TextLineReader& reader = files.reader();
    ReplacementFile& gpx_file = files.gpx();
    TextBlock& out = gpx_file.buffer();
    gpx::append_header(out);

    PointListConverter converter(ftitle, host, miles_per_hour, always_shown);
    std::uint64_t line_count = 0;
    std::string_view line;
    ConversionProgress progress{ftitle, 0, reader.file_size()};
    try {
        while (reader.next_line(line)) {
            if (line_count == 0 && line.starts_with(kUtf8ByteOrderMark)) {
                line.remove_prefix(kUtf8ByteOrderMark.size());
            }
            converter.handle_line(line, line_count + 1, out);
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
    gpx::append_footer(out);
    files.replace_gpx();

    host.status("Converted '" + ftitle + "' - " + std::to_string(line_count) + " Items");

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
