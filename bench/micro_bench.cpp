// Times the pieces of work the conversion does per point line, with the delivered tables.

#include <benchmark/benchmark.h>

#include <string>
#include <string_view>

#include "alerts/alert_table.h"
#include "alerts/unit_file.h"
#include "common/byte_scan.h"
#include "common/number_reading.h"
#include "common/number_writing.h"
#include "common/text_block.h"
#include "common/xml_text.h"
#include "conversion/distance_lookup.h"
#include "conversion/gpx_writer.h"

namespace {

using namespace speedvane;

AlertTable delivered_table(const char* units) {
    AlertTable table;
    if (auto failure = load_unit_file(SPEEDVANE_DATA_DIR, units, table)) {
        throw *failure;
    }
    return table;
}

// One lookup per point: a tagged speed found among the title's rows, and a point without a
// tag that falls through to the "Unknown" speed row.
void lookup(benchmark::State& state, const char* units, std::string_view speed) {
    const AlertTable table = delivered_table(units);
    DistanceLookup distance_lookup(table, "Fixed.csv", NumberNotation::period());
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

// The per-line checks and writes for a typical point: the character scan that also finds the
// commas, the coordinate checks, and the GPX lines of one waypoint with its ready-made
// extension block.
void line_handling(benchmark::State& state) {
    // As the reader hands lines over: with readable bytes after the line.
    const std::string_view text = "12.345678,51.234567,Camera 42@30,A1 northbound near junction 7";
    const std::string padded = std::string(text) + std::string(kReadableAfterScan, '\0');
    const std::string_view line = std::string_view(padded).substr(0, text.size());
    const std::string block = gpx::extension_block_and_end("201.22");
    TextBlock out;
    out.reserve(1 << 16);
    for (auto _ : state) {
        out.clear();
        benchmark::DoNotOptimize(scan_plain_line(line));
        benchmark::DoNotOptimize(compare_decimal_magnitude_in_window(line.substr(10, 9), 90));
        benchmark::DoNotOptimize(compare_decimal_magnitude_in_window(line.substr(0, 9), 180));
        gpx::append_pieces<gpx::FieldText::AsTheyStand>(
            out, gpx::kWaypointLat, gpx::Field{line.substr(10, 9)}, gpx::kWaypointLon,
            gpx::Field{line.substr(0, 9)}, gpx::kWaypointName, gpx::Field{line.substr(20, 12)},
            gpx::kNameComment, gpx::Field{line.substr(33)}, gpx::kCommentEnd,
            std::string_view(block));
        benchmark::DoNotOptimize(out.data());
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * out.size()));
}
BENCHMARK(line_handling);

}  // namespace
