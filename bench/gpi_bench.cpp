// Command-line driver for bench/run-gpi-benchmark.sh: converts a point list as the window
// does with or without its GPI file, writes GPI files of generated waypoints with the GPI
// writer alone, and the same waypoints as a GPX file for GPSBabel. Not part of the program.
//
//   speedvane_gpi_bench convert LIST UNIT_FOLDER gpi|nogpi [RESULT_LOG]
//   speedvane_gpi_bench write POINTS OUT.gpi [RESULT_LOG]
//   speedvane_gpi_bench gpx POINTS OUT.gpx
//
// convert uses the mph table and the Standard alert type, and renames LIST to LIST.old as the
// program does. convert and write print one line, and append it to RESULT_LOG when given:
//   points=<n> seconds=<wall time> gpx_bytes=<n> gpi_bytes=<n> peak_rss_kib=<n>

#include <sys/resource.h>

#include <chrono>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <optional>
#include <random>
#include <string>
#include <string_view>

#include "alerts/alert_table.h"
#include "alerts/unit_file.h"
#include "bench_host.h"
#include "common/failure.h"
#include "common/replacement_file.h"
#include "conversion/conversion_host.h"
#include "conversion/point_list_conversion.h"
#include "gpi/alert_values.h"
#include "gpi/creation_time.h"
#include "gpi/gpi_writer.h"

namespace {

namespace fs = std::filesystem;
using namespace speedvane;

int usage() {
    std::cerr << "usage: speedvane_gpi_bench convert LIST UNIT_FOLDER gpi|nogpi [RESULT_LOG]\n"
                 "       speedvane_gpi_bench write POINTS OUT.gpi [RESULT_LOG]\n"
                 "       speedvane_gpi_bench gpx POINTS OUT.gpx\n";
    return 2;
}

using bench::BenchHost;

void report(const char* result_log, std::uint64_t points, double seconds, std::uint64_t gpx_bytes,
            std::uint64_t gpi_bytes) {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);  // ru_maxrss is in KiB on Linux
    char result[200];
    std::snprintf(result, sizeof result,
                  "points=%llu seconds=%.6f gpx_bytes=%llu gpi_bytes=%llu peak_rss_kib=%ld\n",
                  static_cast<unsigned long long>(points), seconds,
                  static_cast<unsigned long long>(gpx_bytes),
                  static_cast<unsigned long long>(gpi_bytes), usage.ru_maxrss);
    std::cout << result;
    if (result_log != nullptr) {
        std::ofstream(result_log, std::ios::app) << result;
    }
}

int convert(const fs::path& list, const fs::path& unit_folder, bool gpi, const char* result_log) {
    BenchHost host(/*mph=*/true, /*always=*/false, gpi);
    host.gpi_icon = unit_folder / "speed-camera.bmp";
    if (auto failure = load_unit_file(unit_folder, "mph", host.table)) {
        std::cerr << failure->description() << '\n';
        return 1;
    }
    std::uint64_t lines = 0;
    const auto start = std::chrono::steady_clock::now();
    try {
        lines = convert_point_list(list.string(), list.filename().string(), host);
    } catch (const Failure& failure) {
        std::cerr << "Error : " << failure.description() << '\n';
        return 1;
    }
    const std::chrono::duration<double> seconds = std::chrono::steady_clock::now() - start;
    const fs::path gpx_path = gpx_path_for(list.string());
    const fs::path gpi_path = gpi_path_for(list.string());
    report(result_log, lines, seconds.count(), fs::file_size(gpx_path),
           gpi ? fs::file_size(gpi_path) : 0);
    return 0;
}

// The waypoints of a camera list across Europe as the conversion hands them on (miles per
// hour): names with and without a speed, most with a comment, distances in metres with two
// decimals. Deterministic: the same count always gives the same points.
class Waypoints {
  public:
    explicit Waypoints(std::uint64_t count) : m_count(count) {}

    template <typename Use>
    void each(Use use) {
        std::mt19937_64 random(20260101);
        std::uniform_real_distribution<double> lon(-10.0, 30.0);
        std::uniform_real_distribution<double> lat(35.0, 60.0);
        static constexpr int kSpeeds[] = {30, 40, 50, 60, 70};
        static constexpr const char* kNames[] = {"Camera", "Speed camera", "Redlight", "Average"};
        static constexpr const char* kRoads[] = {"A1", "M25", "B4009", "A40", "N7", "E45"};
        static constexpr double kDistances[] = {30.49, 76.22, 152.44, 243.90, 304.88};
        std::string name;
        std::string comment;
        std::optional<double> speed;  // mph
        for (std::uint64_t i = 0; i < m_count; ++i) {
            const double x = std::round(lon(random) * 1e6) / 1e6;
            const double y = std::round(lat(random) * 1e6) / 1e6;
            const int kind = static_cast<int>(random() % 100);
            name = kNames[random() % std::size(kNames)];
            name += ' ' + std::to_string(i % 9973);
            speed.reset();
            if (kind < 70) {
                speed = kSpeeds[random() % std::size(kSpeeds)];
                name += '@' + std::to_string(static_cast<int>(*speed));
            }
            comment.clear();
            if (random() % 100 < 60) {
                comment = std::string(kRoads[random() % std::size(kRoads)]) +
                          (random() % 2 ? " northbound" : " southbound") + " near junction " +
                          std::to_string(random() % 40 + 1);
            }
            use(y, x, name, comment, kDistances[random() % std::size(kDistances)], speed);
        }
    }

  private:
    std::uint64_t m_count;
};

int write(std::uint64_t count, const fs::path& gpi, const char* result_log) {
    const auto start = std::chrono::steady_clock::now();
    try {
        gpi::GpiWriter writer("Fixed", gpi::garmin_time(std::chrono::system_clock::now()),
                              std::nullopt);
        Waypoints(count).each([&writer](double lat, double lon, const std::string& name,
                                        const std::string& comment, double proximity,
                                        std::optional<double> speed) {
            writer.add(gpi::GpiPoint{lat, lon, name, comment, proximity,
                                     gpi::metres_per_second(speed, true)});
        });
        ReplacementFile file(gpi, gpi.filename().string());
        writer.write(file);
        file.commit(/*durable=*/false);
    } catch (const Failure& failure) {
        std::cerr << failure.description() << '\n';
        return 1;
    }
    const std::chrono::duration<double> seconds = std::chrono::steady_clock::now() - start;
    report(result_log, count, seconds.count(), 0, fs::file_size(gpi));
    return 0;
}

// The same waypoints as GPX with the Proximity in the GpxExtensions v3 form, the one
// GPSBabel's GPX reader takes.
int write_gpx(std::uint64_t count, const fs::path& path) {
    std::ofstream out(path, std::ios::binary);
    out << "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
           "<gpx xmlns=\"http://www.topografix.com/GPX/1/1\" version=\"1.1\" creator=\"bench\" "
           "xmlns:gpxx=\"http://www.garmin.com/xmlschemas/GpxExtensions/v3\">\n";
    char text[512];
    Waypoints(count).each([&](double lat, double lon, const std::string& name,
                              const std::string& comment, double proximity, std::optional<double>) {
        std::snprintf(text, sizeof text, "<wpt lat=\"%.6f\" lon=\"%.6f\"><name>%s</name>", lat, lon,
                      name.c_str());
        out << text;
        if (!comment.empty()) {
            out << "<cmt>" << comment << "</cmt>";
        }
        std::snprintf(text, sizeof text,
                      "<extensions><gpxx:WaypointExtension><gpxx:Proximity>%.2f"
                      "</gpxx:Proximity></gpxx:WaypointExtension></extensions></wpt>\n",
                      proximity);
        out << text;
    });
    out << "</gpx>\n";
    out.close();
    return out ? 0 : 1;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 2) {
        return usage();
    }
    const std::string_view command = argv[1];
    if (command == "convert" && (argc == 5 || argc == 6)) {
        const std::string_view choice = argv[4];
        if (choice != "gpi" && choice != "nogpi") {
            return usage();
        }
        return convert(argv[2], argv[3], choice == "gpi", argc == 6 ? argv[5] : nullptr);
    }
    if (command == "write" && (argc == 4 || argc == 5)) {
        return write(std::stoull(argv[2]), argv[3], argc == 5 ? argv[4] : nullptr);
    }
    if (command == "gpx" && argc == 4) {
        return write_gpx(std::stoull(argv[2]), argv[3]);
    }
    return usage();
}
