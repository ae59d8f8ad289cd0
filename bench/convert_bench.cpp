// Command-line driver for the benchmark script: generates point lists, converts one list with
// the core exactly as the window would (minus the window), and turns a produced GPX file into
// the CSV that GPSBabel is timed on. Not part of the program.
//
//   speedvane_convert_bench generate LINES LIST
//   speedvane_convert_bench convert LIST UNIT_FOLDER UNITS ALERT_TYPE [RESULT_LOG]
//   speedvane_convert_bench unicsv GPX CSV
//   speedvane_convert_bench batch COUNT FOLDER UNIT_FOLDER [gpi]
//
// convert renames LIST to LIST.old afterwards, as the program does, so the caller hands it a
// fresh copy for every run. It prints one line, and appends it to RESULT_LOG when given:
//   lines=<n> seconds=<wall time of the conversion> gpx_bytes=<n> peak_rss_kib=<n>

#include <sys/resource.h>

#include <chrono>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <random>
#include <string>
#include <string_view>
#include <vector>

#include "alerts/alert_table.h"
#include "alerts/unit_file.h"
#include "bench_host.h"
#include "common/failure.h"
#include "conversion/batch_run.h"
#include "conversion/conversion_host.h"
#include "conversion/point_list_conversion.h"

namespace {

namespace fs = std::filesystem;
using namespace speedvane;

using bench::BenchHost;

int usage() {
    std::cerr << "usage: speedvane_convert_bench generate LINES LIST\n"
                 "       speedvane_convert_bench convert LIST UNIT_FOLDER mph|kph "
                 "standard|always [RESULT_LOG]\n"
                 "       speedvane_convert_bench unicsv GPX CSV\n"
                 "       speedvane_convert_bench batch COUNT FOLDER UNIT_FOLDER [gpi]\n";
    return 2;
}

// A point list as drivers keep them: a few comment lines that head sections, points with a
// speed tag (the speeds the delivered tables hold for both unit systems), points without one,
// most with a comment, some with every field in double quotes as spreadsheets save them, and
// a few bare coordinates. Coordinates in the period notation with five or six decimals.
// Deterministic: the same LINES always give the same file.
int generate(std::uint64_t lines, const fs::path& list) {
    std::ofstream out(list, std::ios::binary);
    std::mt19937_64 random(20260101);
    std::uniform_int_distribution<int> percent(0, 99);
    std::uniform_real_distribution<double> lon(-10.0, 30.0);
    std::uniform_real_distribution<double> lat(35.0, 60.0);
    static constexpr int kSpeeds[] = {30, 40, 50, 60, 70};
    static constexpr const char* kNames[] = {"Camera", "Speed camera", "Redlight", "Average"};
    static constexpr const char* kRoads[] = {"A1", "M25", "B4009", "A40", "N7", "E45"};
    char text[256];
    for (std::uint64_t i = 0; i < lines; ++i) {
        const int kind = percent(random);
        const char* road = kRoads[random() % std::size(kRoads)];
        if (kind < 3) {
            std::snprintf(text, sizeof text, "; %s section %llu\r\n", road,
                          static_cast<unsigned long long>(i / 100));
            out << text;
            continue;
        }
        const double x = lon(random);
        const double y = lat(random);
        if (kind < 5) {
            std::snprintf(text, sizeof text, "%.5f,%.5f\r\n", x, y);
            out << text;
            continue;
        }
        std::string name = kNames[random() % std::size(kNames)];
        name += ' ' + std::to_string(i % 9973);
        if (kind < 70) {
            name += '@' + std::to_string(kSpeeds[random() % std::size(kSpeeds)]);
        }
        std::string comment;
        if (percent(random) < 60) {
            comment = std::string(road) + (random() % 2 ? " northbound" : " southbound") +
                      " near junction " + std::to_string(random() % 40 + 1);
        }
        const bool quoted = percent(random) < 10;
        const char* q = quoted ? "\"" : "";
        if (comment.empty()) {
            std::snprintf(text, sizeof text, "%s%.6f%s,%s%.6f%s,%s%s%s\r\n", q, x, q, q, y, q, q,
                          name.c_str(), q);
        } else {
            std::snprintf(text, sizeof text, "%s%.6f%s,%s%.6f%s,%s%s%s,%s%s%s\r\n", q, x, q, q, y,
                          q, q, name.c_str(), q, q, comment.c_str(), q);
        }
        out << text;
    }
    out.close();
    if (!out) {
        std::cerr << "cannot write " << list << '\n';
        return 1;
    }
    return 0;
}

int convert(const fs::path& list, const fs::path& unit_folder, const std::string& units,
            const std::string& alert_type, const char* result_log) {
    BenchHost host(units == "mph", alert_type == "always");
    if (auto failure = load_unit_file(unit_folder, units, host.table)) {
        std::cerr << failure->description() << '\n';
        return 1;
    }
    const fs::path gpx = gpx_path_for(list.string());
    std::uint64_t lines = 0;
    const auto start = std::chrono::steady_clock::now();
    try {
        lines = convert_point_list(list.string(), list.filename().string(), host);
    } catch (const Failure& failure) {
        std::cerr << "Error : " << failure.description() << '\n';
        return 1;
    }
    const std::chrono::duration<double> seconds = std::chrono::steady_clock::now() - start;
    if (host.turns != lines) {
        std::cerr << "the event pump had " << host.turns << " turns for " << lines << " lines\n";
        return 1;
    }
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);  // ru_maxrss is in KiB on Linux
    char result[160];
    std::snprintf(result, sizeof result,
                  "lines=%llu seconds=%.6f gpx_bytes=%llu peak_rss_kib=%ld\n",
                  static_cast<unsigned long long>(lines), seconds.count(),
                  static_cast<unsigned long long>(fs::file_size(gpx)), usage.ru_maxrss);
    std::cout << result;
    if (result_log != nullptr) {
        std::ofstream(result_log, std::ios::app) << result;
    }
    return 0;
}

// The benchmark host as the batch run's host: no grid, no clock.
class BatchBenchHost : public BatchHost {
  public:
    explicit BatchBenchHost(BenchHost& host) : m_host(host) {}
    bool miles_per_hour() const override { return m_host.miles_per_hour(); }
    bool always_shown() const override { return m_host.always_shown(); }
    bool also_write_gpi() const override { return m_host.also_write_gpi(); }
    const AlertTable& alert_table() const override { return m_host.alert_table(); }
    NumberNotation number_notation() const override { return m_host.number_notation(); }
    void status(const std::string& txt) override {
        converted += txt.starts_with("Converted '") ? 1 : 0;
    }
    void process_events(const ConversionProgress& progress) override {
        m_host.process_events(progress);
    }
    UserDialogs& dialogs() override { return m_host.dialogs(); }
    void set_grid_enabled(bool) override {}
    std::string local_date_time_text() override { return {}; }

    std::uint64_t converted = 0;

  private:
    BenchHost& m_host;
};

// COUNT small lists (20 lines each) in FOLDER, converted in one batch run as the window's
// Select and Convert Files would (gpi: with Also Write GPI): what grows with the number of
// lists in one folder. Prints
//   lists=<n> converted=<n> seconds=<wall time of the run>
int batch(std::uint64_t count, const fs::path& folder, const fs::path& unit_folder, bool gpi) {
    BenchHost host(true, false, gpi);
    if (auto failure = load_unit_file(unit_folder, "mph", host.table)) {
        std::cerr << failure->description() << '\n';
        return 1;
    }
    fs::create_directories(folder);
    const fs::path sample = folder / ".sample";
    if (generate(20, sample) != 0) {
        return 1;
    }
    std::vector<ChosenFile> files;
    files.reserve(count);
    for (std::uint64_t i = 0; i < count; ++i) {
        char name[32];
        std::snprintf(name, sizeof name, "Fixed-%05llu.csv", static_cast<unsigned long long>(i));
        fs::copy_file(sample, folder / name, fs::copy_options::overwrite_existing);
        files.push_back({(folder / name).string(), name});
    }
    fs::remove(sample);
    BatchBenchHost batch_host(host);
    const auto start_time = std::chrono::steady_clock::now();
    start(batch_host, files);
    const std::chrono::duration<double> seconds = std::chrono::steady_clock::now() - start_time;
    std::printf("lists=%llu converted=%llu seconds=%.6f\n", static_cast<unsigned long long>(count),
                static_cast<unsigned long long>(batch_host.converted), seconds.count());
    return batch_host.converted == count ? 0 : 1;
}

// The text between open and close on line, or nothing.
bool element_text(std::string_view line, std::string_view open, std::string_view close,
                  std::string_view& text) {
    if (!line.starts_with(open) || !line.ends_with(close)) {
        return false;
    }
    text = line.substr(open.size(), line.size() - open.size() - close.size());
    return true;
}

// The waypoints of a GPX file that the conversion wrote (one element a line), as a CSV that
// GPSBabel's unicsv format reads: the same coordinates, names, comments and proximity
// distances in metres, so that GPSBabel is timed on writing the very same waypoints. The
// generated lists hold no character that XML escapes and no comma inside a field.
int unicsv(const fs::path& gpx, const fs::path& csv) {
    std::ifstream in(gpx, std::ios::binary);
    std::ofstream out(csv, std::ios::binary);
    if (!in || !out) {
        std::cerr << "cannot open " << gpx << " or " << csv << '\n';
        return 1;
    }
    out << "lon,lat,name,comment,proximity\r\n";
    std::string line;
    std::string lat, lon, name, comment, proximity;
    std::uint64_t waypoints = 0;
    while (std::getline(in, line)) {
        if (!line.empty() && line.back() == '\r') {
            line.pop_back();
        }
        std::string_view view = line;
        std::string_view text;
        if (view.starts_with("<wpt lat=\"")) {
            const std::size_t lat_end = view.find('"', 10);
            const std::size_t lon_start = view.find("lon=\"", lat_end) + 5;
            lat = view.substr(10, lat_end - 10);
            lon = view.substr(lon_start, view.find('"', lon_start) - lon_start);
            name.clear();
            comment.clear();
            proximity.clear();
        } else if (element_text(view, "<name>", "</name>", text)) {
            name = text;
        } else if (element_text(view, "<cmt>", "</cmt>", text)) {
            comment = text;
        } else if (element_text(view, "<Proximity>", "</Proximity>", text)) {
            proximity = text;
        } else if (view == "</wpt>") {
            out << lon << ',' << lat << ',' << name << ',' << comment << ',' << proximity << "\r\n";
            ++waypoints;
        }
    }
    out.close();
    if (!out) {
        std::cerr << "cannot write " << csv << '\n';
        return 1;
    }
    std::cout << "waypoints=" << waypoints << '\n';
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 2) {
        return usage();
    }
    const std::string_view command = argv[1];
    if (command == "generate" && argc == 4) {
        return generate(std::stoull(argv[2]), argv[3]);
    }
    if (command == "convert" && (argc == 6 || argc == 7)) {
        return convert(argv[2], argv[3], argv[4], argv[5], argc == 7 ? argv[6] : nullptr);
    }
    if (command == "unicsv" && argc == 4) {
        return unicsv(argv[2], argv[3]);
    }
    if (command == "batch" && (argc == 5 || (argc == 6 && std::string_view(argv[5]) == "gpi"))) {
        return batch(std::stoull(argv[2]), argv[3], argv[4], argc == 6);
    }
    return usage();
}
