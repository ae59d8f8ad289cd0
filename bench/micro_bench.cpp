// Times the pieces of work the conversion does per point line, with the delivered tables.

#include <benchmark/benchmark.h>

#include <chrono>
#include <string>
#include <string_view>

#include "alerts/alert_table.h"
#include "alerts/unit_file.h"
#include "common/number_reading.h"
#include "common/number_writing.h"
#include "common/text_block.h"
#include "conversion/coordinate_check.h"
#include "conversion/distance_lookup.h"
#include "conversion/gpx_writer.h"
#include "conversion/line_shape.h"
#include "conversion/padded_line.h"
#include "conversion/point_line.h"
#include "conversion/proximity_memo.h"
#include "support/temp_folder.h"

namespace {

using namespace speedvane;

AlertTable delivered_table(const char* units) {
    AlertTable table;
    if (auto failure = load_unit_file(std::filesystem::path(SPEEDVANE_DATA_DIR), units, table)) {
        throw *failure;
    }
    return table;
}

// One lookup without the memo (what the first point of each speed tag costs): a tagged speed
// found among the title's rows, and a point without a tag that falls through to the
// "Unknown" speed row.
void lookup(benchmark::State& state, const char* units, std::string_view speed) {
    const AlertTable table = delivered_table(units);
    const DistanceLookup distance_lookup(table, "Fixed.csv", NumberNotation::period());
    for (auto _ : state) {
        benchmark::DoNotOptimize(&distance_lookup.find(speed));
    }
}
BENCHMARK_CAPTURE(lookup, mph_tagged, "mph", "50");
BENCHMARK_CAPTURE(lookup, mph_untagged, "mph", "-1");
BENCHMARK_CAPTURE(lookup, kph_tagged, "kph", "130");

// Feet to metres without the conversion's cache: what the first point of each distinct
// distance costs.
void feet_to_metres(benchmark::State& state) {
    constexpr NumberNotation kPeriod = NumberNotation::period();
    const std::string feet = "1540";
    for (auto _ : state) {
        double quotient = *parse_number_strict(feet, kPeriod) / 3.28;
        double rounded = read_number_lenient(general_number_form(quotient, kPeriod));
        benchmark::DoNotOptimize(write_pattern(rounded, 2, kPeriod));
    }
}
BENCHMARK(feet_to_metres);

// What the window's event pump pays for one look at the clock.
void clock_read(benchmark::State& state) {
    for (auto _ : state) {
        benchmark::DoNotOptimize(std::chrono::steady_clock::now());
    }
}
BENCHMARK(clock_read);

// The per-line work for a typical point: the line's shape (plain or not, its commas), the
// split, the coordinate checks, the memo's answer and the GPX lines of one waypoint.
void line_handling(benchmark::State& state) {
    const std::string_view text = "12.345678,51.234567,Camera 42@30,A1 northbound near junction 7";
    const std::string list = std::string(text) + "\r\n";
    testing::TempFolder folder;
    folder.write("list.csv", list);
    PaddedLineReader reader;
    int error = 0;
    reader.open(folder / "list.csv", error);
    PaddedLine line;
    reader.next_line(line);
    const AlertTable table = delivered_table("mph");
    ProximityMemo memo(table, "Fixed.csv", NumberNotation::period(), true);
    TextBlock out;
    out.reserve(1 << 16);
    GpxWriter gpx(out);
    for (auto _ : state) {
        out.clear();
        const LineShape shape = shape_of(line);
        const PointLine point = split_point_line(line, shape);
        benchmark::DoNotOptimize(is_latitude(point.lat));
        benchmark::DoNotOptimize(is_longitude(point.lon));
        Waypoint waypoint;
        waypoint.lat = point.lat;
        waypoint.lon = point.lon;
        waypoint.plain = shape.plain;
        waypoint.speed_tag = point.speed_tag();
        waypoint.proximity = memo.find(waypoint.speed_tag).proximity;
        waypoint.name_text = point.name;
        waypoint.has_comment = true;
        waypoint.comment = point.comment;
        gpx.write(waypoint);
        benchmark::DoNotOptimize(out.data());
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * out.size()));
}
BENCHMARK(line_handling);

// The two forms of the line scan on the same line.
void line_shape_form(benchmark::State& state, LineShape (*form)(PaddedLine)) {
    const std::string list = "12.345678,51.234567,Camera 42@30,A1 northbound near junction 7\r\n";
    testing::TempFolder folder;
    folder.write("list.csv", list);
    PaddedLineReader reader;
    int error = 0;
    reader.open(folder / "list.csv", error);
    PaddedLine line;
    reader.next_line(line);
    for (auto _ : state) {
        benchmark::DoNotOptimize(form(line));
    }
}
BENCHMARK_CAPTURE(line_shape_form, portable, &line_shape::portable);
#if SPEEDVANE_SSE2_SCANS
BENCHMARK_CAPTURE(line_shape_form, sse2, &line_shape::sse2);
#endif

}  // namespace
