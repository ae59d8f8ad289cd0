// One point-list conversion of any bytes, in miles per hour with Standard alerts and in
// kilometres per hour with Always Shown, into a scratch folder that already holds a GPX file.
// After a success: the GPX file is complete, well-formed XML (by libxml2, which also checks
// its UTF-8 and characters) whose waypoints have valid coordinates, the status line counts the
// lines, and the list was renamed unchanged. After a failure: the list and the earlier GPX
// file are as they were, nothing else is in the folder, no status line was logged and the
// description names the line and the file.
#include <algorithm>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "common/failure.h"
#include "conversion/point_list_conversion.h"
#include "fuzz_support.h"
#include "gpx_well_formed.h"
#include "support/fake_host.h"

namespace {

using speedvane::Failure;
using speedvane::FailureKind;

constexpr std::string_view kDeclaration =
    "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"no\" ?>\r\n";
constexpr std::string_view kFooter = "</gpx>\r\n";
constexpr std::string_view kEarlierGpx = "an earlier GPX file\r\n";

// Lines as the conversion counts them: CR LF, lone CR and lone LF each end one; a last line
// without a line end counts too.
std::uint64_t count_lines(std::string_view text) {
    std::uint64_t lines = 0;
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '\n' || text[i] == '\r') {
            ++lines;
            if (text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n') {
                ++i;
            }
        } else if (i + 1 == text.size()) {
            ++lines;
        }
    }
    return lines;
}

struct Mode {
    bool miles_per_hour;
    bool always_shown;
};

// The Converted line with the list's count, then at most the two notes on speeds the table
// has no row for, in their order: the points that took the distance for an unknown speed,
// then the points that got none (the kph table's Unknown row has no distance).
bool status_is_count_and_speed_notes(std::string_view status, std::uint64_t lines) {
    const std::string count_line =
        "Converted 'Fixed.csv' - " + std::to_string(lines) + " Items\r\n";
    if (!status.starts_with(count_line)) {
        return false;
    }
    status.remove_prefix(count_line.size());
    for (const std::string_view marker :
         {std::string_view(") and got the distance for an unknown speed\r\n"),
          std::string_view("; add a row with the speed Unknown to give them one\r\n")}) {
        const std::size_t end = status.find("\r\n");
        if (end != std::string_view::npos && status.substr(0, end + 2).ends_with(marker)) {
            status.remove_prefix(end + 2);
        }
    }
    return status.empty();
}

void convert_once(const speedvane::fuzz::ScratchFolder& folder, std::string_view list, Mode mode) {
    using namespace speedvane;
    folder.clear();
    const auto list_path = folder.path() / "Fixed.csv";
    const auto gpx_path = folder.path() / "Fixed.gpx";
    fuzz::write_file(list_path, list);
    fuzz::write_file(gpx_path, kEarlierGpx);

    testing::FakeHost host;
    host.mph = mode.miles_per_hour;
    host.always = mode.always_shown;
    host.table.set_titles(alert_table_titles(mode.miles_per_hour ? "mph" : "kph"));
    host.table.append_row({"Fixed", "30", mode.miles_per_hour ? "100" : "50", "2"});
    host.table.append_row({"Fixed", "50", mode.miles_per_hour ? "250" : "12.5", "3"});
    host.table.append_row({"Unknown", "Unknown", mode.miles_per_hour ? "300" : "", "0"});

    const std::uint64_t lines = count_lines(list);
    // A list that opens with a UTF-16 byte order mark is refused as a whole, before line 1.
    const bool utf16 = list.starts_with("\xFF\xFE") || list.starts_with("\xFE\xFF");
    try {
        const std::uint64_t converted = convert_point_list(list_path.string(), "Fixed.csv", host);
        FUZZ_CHECK(!utf16, "a UTF-16 list converted");
        FUZZ_CHECK(converted == lines, "line count");
        FUZZ_CHECK(status_is_count_and_speed_notes(host.status_box, lines),
                   "status line: " + host.status_box);
        FUZZ_CHECK(folder.listing() == "Fixed.csv.old\nFixed.gpx\n", "left: " + folder.listing());
        FUZZ_CHECK(fuzz::read_file(folder.path() / "Fixed.csv.old") == list,
                   "the renamed list differs from the list");
        const std::string gpx = fuzz::read_file(gpx_path);
        FUZZ_CHECK(gpx.starts_with(kDeclaration) && gpx.ends_with(kFooter), "incomplete GPX");
        const std::string problem = fuzz::gpx_problem(gpx);
        FUZZ_CHECK(problem.empty(), problem);
    } catch (const Failure& failure) {
        const FailureKind kind = failure.kind();
        if (utf16) {
            FUZZ_CHECK(failure.description() ==
                           "Invalid character: 'Fixed.csv' is UTF-16; save it "
                           "as UTF-8 or Windows Western",
                       "unexpected failure of a UTF-16 list: " + failure.description());
        } else {
            FUZZ_CHECK(
                kind == FailureKind::SubscriptOutOfRange || kind == FailureKind::TypeMismatch ||
                    kind == FailureKind::InvalidLatitude || kind == FailureKind::InvalidLongitude ||
                    kind == FailureKind::InvalidCharacter,
                "unexpected failure: " + failure.description());
            FUZZ_CHECK(failure.line() >= 1 && static_cast<std::uint64_t>(failure.line()) <= lines,
                       "failure line " + std::to_string(failure.line()));
            const std::string where =
                " in line " + std::to_string(failure.line()) + " of 'Fixed.csv'";
            FUZZ_CHECK(failure.description().find(where) != std::string::npos,
                       "description without its line and file: " + failure.description());
        }
        FUZZ_CHECK(failure.description().size() < 300, "a message that grows with the input");
        FUZZ_CHECK(host.status_box.empty(), "status line after a failure");
        FUZZ_CHECK(folder.listing() == "Fixed.csv\nFixed.gpx\n", "left: " + folder.listing());
        FUZZ_CHECK(fuzz::read_file(list_path) == list, "the list changed");
        FUZZ_CHECK(fuzz::read_file(gpx_path) == kEarlierGpx, "the earlier GPX file changed");
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static const speedvane::fuzz::ScratchFolder folder;
    const std::string_view list(reinterpret_cast<const char*>(data), size);
    convert_once(folder, list, Mode{true, false});
    convert_once(folder, list, Mode{false, true});
    return 0;
}
