// The fast conversion against a plain reference form of the same rules, on any bytes, in three
// settings (miles per hour and Standard, kilometres per hour and Always Shown, miles per hour
// in the comma notation): both convert or both fail, at the same line with the same kind of
// failure, and a GPX file they both write is the same byte for byte and well-formed XML by
// libxml2.
//
// The reference is written the straightforward way, a line at a time into strings: split at
// every comma outside a quoted field, the coordinates compared with their limits digit by digit,
// the alert table looked up with get_distance, the texts escaped and the elements written in file
// order. It shares with the fast form only the common text helpers (the UTF-8 and character check,
// the Windows-1252 decoding) and the number readings, so it checks what the fast form adds: the
// line scan, the padding, the field cuts, the windowed coordinate check, the memo and the
// writer's block copies.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "common/failure.h"
#include "common/number_reading.h"
#include "common/number_writing.h"
#include "conversion/distance_lookup.h"
#include "conversion/line_check.h"
#include "conversion/point_list_conversion.h"
#include "conversion/windows1252.h"
#include "fuzz_support.h"
#include "gpx_well_formed.h"
#include "support/fake_host.h"

namespace {

using namespace speedvane;

const std::string kHeader =
    "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"no\" ?>\r\n"
    "<gpx xmlns=\"http://www.topografix.com/GPX/1/1\" creator=\"Speedvane\" version=\"1.1\" "
    "xmlns:xsi=\"http://www.w3.org/2001/XMLSchema-instance\" "
    "xsi:schemaLocation=\"http://www.topografix.com/GPX/1/1 "
    "http://www.topografix.com/GPX/1/1/gpx.xsd\">\r\n";
const std::string kExtensionsStart =
    "<extensions>\r\n<WaypointExtension "
    "xmlns=\"http://www.garmin.com/xmlschemas/GpxExtensions/v2\" "
    "xmlns:xsi=\"http://www.w3.org/2001/XMLSchema-instance\" "
    "xsi:schemaLocation=\"http://www.garmin.com/xmlschemas/GpxExtensions/v2 "
    "http://www.garmin.com/xmlschemas/GpxExtensions/v2/GpxExtensionsv2.xsd\">\r\n";

struct Outcome {
    std::string gpx;  // on success
    std::optional<FailureKind> failure;
    std::int64_t failure_line = 0;
};

struct Settings {
    bool miles_per_hour;
    bool always_shown;
    NumberNotation notation;
};

std::vector<std::string> lines_of(std::string_view bytes) {
    std::vector<std::string> lines;
    std::string line;
    for (std::size_t i = 0; i < bytes.size(); ++i) {
        const char c = bytes[i];
        if (c == '\r' || c == '\n') {
            lines.push_back(line);
            line.clear();
            if (c == '\r' && i + 1 < bytes.size() && bytes[i + 1] == '\n') {
                ++i;
            }
        } else {
            line += c;
        }
    }
    if (!line.empty()) {
        lines.push_back(line);
    }
    return lines;
}

bool is_blank(char c) {
    return c == ' ' || c == '\t';
}

// The quote at `at` closes a quoted field: only blanks follow it up to a comma or the end.
bool closes_field(const std::string& line, std::size_t at) {
    std::size_t after = at + 1;
    while (after < line.size() && is_blank(line[after])) {
        ++after;
    }
    return after == line.size() || line[after] == ',';
}

// The fields of a line (quotes already decoded): split at every comma, except inside a field
// that begins (after blanks) with a double quote closed later on the line by one that only
// blanks follow up to a comma or the end, in which two quotes in a row are one quote of its
// text; every other quote is dropped. Four fields at most.
std::vector<std::string> split_fields(const std::string& line) {
    std::vector<std::string> fields;
    std::size_t at = 0;
    for (;;) {
        std::string field;
        std::size_t open = at;
        while (open < line.size() && is_blank(line[open])) {
            ++open;
        }
        if (open < line.size() && line[open] == '"') {
            // A doubled quote is one quote of the text; a lone one that closes nothing drops.
            std::string text;
            std::size_t close = open + 1;
            for (; close < line.size(); ++close) {
                if (line[close] != '"') {
                    text += line[close];
                } else if (close + 1 < line.size() && line[close + 1] == '"') {
                    text += '"';
                    ++close;
                } else if (closes_field(line, close)) {
                    break;
                }
            }
            if (close < line.size()) {
                field = line.substr(at, open - at) + text;
                at = close + 1;
            }
        }
        while (at < line.size() && line[at] != ',') {
            if (line[at] != '"') {
                field += line[at];
            }
            ++at;
        }
        fields.push_back(field);
        if (at >= line.size() || fields.size() == 4) {
            return fields;
        }
        ++at;  // the comma
    }
}

// A plain decimal (blanks around it, a sign, digits with at most one period, at least one
// digit) compared with a whole limit: -1, 0 or 1 for below, equal, above; nothing when the
// text is no such number.
std::optional<int> compare_with_limit(std::string text, unsigned limit, bool& negative) {
    while (!text.empty() && (text.front() == ' ' || text.front() == '\t')) {
        text.erase(0, 1);
    }
    while (!text.empty() && (text.back() == ' ' || text.back() == '\t')) {
        text.pop_back();
    }
    negative = false;
    if (!text.empty() && (text[0] == '-' || text[0] == '+')) {
        negative = text[0] == '-';
        text.erase(0, 1);
    }
    const std::size_t point = text.find('.');
    std::string whole = text.substr(0, point);
    std::string fraction = point == std::string::npos ? "" : text.substr(point + 1);
    if (whole.empty() && fraction.empty()) {
        return std::nullopt;
    }
    for (char c : whole + fraction) {
        if (c < '0' || c > '9') {
            return std::nullopt;
        }
    }
    while (whole.size() > 1 && whole[0] == '0') {
        whole.erase(0, 1);
    }
    const std::string limit_text = std::to_string(limit);
    if (whole.size() != limit_text.size()) {
        return whole.size() < limit_text.size() ? -1 : 1;
    }
    if (whole != limit_text) {
        return whole < limit_text ? -1 : 1;
    }
    return fraction.find_first_not_of('0') == std::string::npos ? 0 : 1;
}

std::string escaped(const std::string& text) {
    std::string out;
    for (char c : text) {
        out += c == '&' ? "&amp;" : c == '<' ? "&lt;" : c == '>' ? "&gt;" : std::string(1, c);
    }
    return out;
}

struct LineFailure {
    FailureKind kind;
    bool in_table = false;  // a distance cell that is no number: the table's fault, no line's
};

// The Proximity in metres for a speed tag, or the failure of the line.
std::string proximity_for(const std::string& speed, const AlertTable& table, const Settings& s) {
    std::string distance;
    try {
        distance = get_distance(table, speed, "Fixed.csv", s.notation);
        // No distance for the speed: the one for an unknown speed, but never for the tag 0.
        if (distance.empty() && speed != "0") {
            distance = get_distance(table, "-1", "Fixed.csv", s.notation);
        }
    } catch (const Failure&) {
        throw LineFailure{FailureKind::TypeMismatch};
    }
    if (distance.empty()) {
        return distance;  // no row serves the point: no Proximity, in both units
    }
    if (s.miles_per_hour) {
        const auto feet = parse_number_strict(distance, s.notation);
        if (!feet) {
            throw LineFailure{FailureKind::TypeMismatch, true};
        }
        constexpr NumberNotation kPeriod = NumberNotation::period();
        return write_pattern(read_number_lenient(general_number_form(*feet / 3.28, kPeriod)), 2,
                             kPeriod);
    }
    if (!parse_plain_decimal(distance)) {
        throw LineFailure{FailureKind::TypeMismatch, true};
    }
    return distance;
}

std::string waypoint(const std::string& lat, const std::string& lon, const std::string& inner) {
    return "<wpt lat=\"" + escaped(lat) + "\" lon=\"" + escaped(lon) + "\">\r\n" + inner +
           "</wpt>\r\n";
}

std::string extensions(const std::string& proximity) {
    std::string block = kExtensionsStart;
    if (!proximity.empty()) {
        block += "<Proximity>" + escaped(proximity) + "</Proximity>\r\n";
    }
    return block + "</WaypointExtension>\r\n</extensions>\r\n";
}

std::string reference_line(std::string line, const AlertTable& table, const Settings& s) {
    const LineCheck check = check_line(line);
    if (check.forbidden_at != std::string::npos) {
        throw LineFailure{FailureKind::InvalidCharacter};
    }
    if (!check.valid_utf8) {
        std::string decoded;
        append_windows1252_as_utf8(decoded, line);
        line = decoded;
    }
    if (const std::size_t first = line.find_first_not_of('"');
        first != std::string::npos && line[first] == ';') {
        return {};  // a comment line: its first character without quotes is ';'
    }
    const std::vector<std::string> fields = split_fields(line);
    if (fields.size() < 2) {
        throw LineFailure{FailureKind::SubscriptOutOfRange};
    }
    bool negative = false;
    const auto lat = compare_with_limit(fields[1], 90, negative);
    if (!lat || *lat > 0) {
        throw LineFailure{FailureKind::InvalidLatitude};
    }
    const auto lon = compare_with_limit(fields[0], 180, negative);
    if (!lon || *lon > 0 || (*lon == 0 && !negative)) {
        throw LineFailure{FailureKind::InvalidLongitude};
    }
    if (fields.size() == 2) {
        return waypoint(fields[1], fields[0], "");
    }
    const std::string& name = fields[2];
    const std::size_t at = name.find('@');
    const std::string point_name = name.substr(0, at);
    const std::string speed = at == std::string::npos ? "-1" : name.substr(at + 1);
    const std::string proximity = proximity_for(speed, table, s);
    std::string inner = "<name>" + escaped(speed == "0" ? point_name : name) + "</name>\r\n";
    if (fields.size() >= 4) {
        inner += "<cmt>" + escaped(fields[3]) + "</cmt>\r\n";
    }
    std::string out = waypoint(fields[1], fields[0], inner + extensions(proximity));
    if (s.always_shown && speed != "0" && speed != "-1") {
        out += waypoint(
            fields[1], fields[0],
            "<name>" + escaped(point_name + "-" + speed) + "</name>\r\n" + extensions(proximity));
    }
    return out;
}

Outcome reference_convert(std::string_view bytes, const AlertTable& table, const Settings& s) {
    Outcome outcome;
    if (bytes.starts_with("\xFF\xFE") || bytes.starts_with("\xFE\xFF")) {
        outcome.failure = FailureKind::InvalidCharacter;  // UTF-16: refused as a whole
        return outcome;
    }
    outcome.gpx = kHeader;
    const std::vector<std::string> lines = lines_of(bytes);
    for (std::size_t n = 0; n < lines.size(); ++n) {
        std::string line = lines[n];
        if (n == 0 && line.starts_with("\xEF\xBB\xBF")) {
            line.erase(0, 3);
        }
        try {
            outcome.gpx += reference_line(line, table, s);
        } catch (const LineFailure& failure) {
            outcome.failure = failure.kind;
            outcome.failure_line = failure.in_table ? 0 : static_cast<std::int64_t>(n + 1);
            outcome.gpx.clear();
            return outcome;
        }
    }
    outcome.gpx += "</gpx>\r\n";
    return outcome;
}

Outcome fast_convert(const fuzz::ScratchFolder& folder, std::string_view bytes,
                     testing::FakeHost& host) {
    folder.clear();
    const auto list_path = folder.path() / "Fixed.csv";
    fuzz::write_file(list_path, bytes);
    Outcome outcome;
    try {
        convert_point_list(list_path.string(), "Fixed.csv", host);
        outcome.gpx = fuzz::read_file(folder.path() / "Fixed.gpx");
    } catch (const Failure& failure) {
        outcome.failure = failure.kind();
        outcome.failure_line = failure.line();
    }
    return outcome;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static const fuzz::ScratchFolder folder;
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    for (const Settings& s : {Settings{true, false, NumberNotation::period()},
                              Settings{false, true, NumberNotation::period()},
                              Settings{true, true, NumberNotation::comma()}}) {
        testing::FakeHost host;
        host.mph = s.miles_per_hour;
        host.always = s.always_shown;
        host.notation = s.notation;
        const bool comma = s.notation.decimal_separator == ',';
        host.table.set_titles(alert_table_titles(s.miles_per_hour ? "mph" : "kph"));
        host.table.append_row({"Fixed", "30", s.miles_per_hour ? "100" : "50", "2"});
        host.table.append_row({"Fixed", "50", s.miles_per_hour ? "250" : "12.5", "3"});
        host.table.append_row({"Fixed", "123456789", comma ? "1,5" : "1.5", "3"});
        host.table.append_row({"Fixed", "7", "x", "3"});
        host.table.append_row({"Unknown", "Unknown", s.miles_per_hour ? "300" : "", "0"});

        const Outcome fast = fast_convert(folder, bytes, host);
        const Outcome reference = reference_convert(bytes, host.table, s);
        FUZZ_CHECK(fast.failure == reference.failure,
                   std::string("one failed, the other did not, or with another kind: ") +
                       (fast.failure ? "fast fails" : "fast converts") +
                       (reference.failure ? ", reference fails" : ", reference converts"));
        if (fast.failure) {
            FUZZ_CHECK(fast.failure_line == reference.failure_line,
                       "failed at line " + std::to_string(fast.failure_line) + ", reference at " +
                           std::to_string(reference.failure_line));
            continue;
        }
        FUZZ_CHECK(fast.gpx == reference.gpx, "the GPX files differ");
        const std::string problem = fuzz::gpx_problem(fast.gpx);
        FUZZ_CHECK(problem.empty(), problem);
    }
    return 0;
}
