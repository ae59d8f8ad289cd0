#include "gpi/creation_time.h"

#include <algorithm>
#include <array>
#include <fstream>
#include <string_view>
#include <system_error>

#include "common/path_text.h"

namespace speedvane::gpi {
namespace {

// 1989-12-31 00:00:00 UTC in seconds since 1970-01-01.
constexpr std::int64_t kGarminEpoch = 631065600;

bool is_gpi_name(const std::filesystem::path& path) {
    const std::string name = file_name_in(path);
    if (name.size() <= 4) {
        return false;
    }
    const std::string_view extension = std::string_view(name).substr(name.size() - 4);
    return extension[0] == '.' && (extension[1] | 0x20) == 'g' && (extension[2] | 0x20) == 'p' &&
           (extension[3] | 0x20) == 'i';
}

std::uint32_t one_second_after(std::uint32_t time) {
    return time == UINT32_MAX ? time : time + 1;
}

}  // namespace

std::uint32_t garmin_time(std::chrono::system_clock::time_point time) {
    const std::int64_t seconds =
        std::chrono::duration_cast<std::chrono::seconds>(time.time_since_epoch()).count() -
        kGarminEpoch;
    if (seconds < 0) {
        return 0;
    }
    return seconds > UINT32_MAX ? UINT32_MAX : static_cast<std::uint32_t>(seconds);
}

std::optional<std::uint32_t> creation_time_of(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::array<unsigned char, kCreationTimeOffset + 4> head{};
    if (!in.read(reinterpret_cast<char*>(head.data()), head.size())) {
        return std::nullopt;
    }
    // Header1: type 0, flags 0, a length, "GRMREC" and a two-digit version.
    constexpr std::string_view kSignature = "GRMREC";
    const bool header1 = head[0] == 0 && head[1] == 0 && head[2] == 0 && head[3] == 0;
    if (!header1 ||
        !std::equal(kSignature.begin(), kSignature.end(), head.begin() + 8,
                    [](char a, unsigned char b) { return a == static_cast<char>(b); })) {
        return std::nullopt;
    }
    const unsigned char* const time = head.data() + kCreationTimeOffset;
    return static_cast<std::uint32_t>(time[0]) | static_cast<std::uint32_t>(time[1]) << 8 |
           static_cast<std::uint32_t>(time[2]) << 16 | static_cast<std::uint32_t>(time[3]) << 24;
}

std::optional<std::uint32_t> newest_creation_time(const std::filesystem::path& folder) {
    std::optional<std::uint32_t> newest;
    std::error_code error;
    std::filesystem::directory_iterator entry(folder.empty() ? "." : folder, error);
    for (; !error && entry != std::filesystem::directory_iterator(); entry.increment(error)) {
        std::error_code type_error;
        if (!is_gpi_name(entry->path()) || !entry->is_regular_file(type_error)) {
            continue;
        }
        if (const std::optional<std::uint32_t> time = creation_time_of(entry->path())) {
            newest = std::max(newest.value_or(0), *time);
        }
    }
    return newest;
}

std::uint32_t creation_time_for(const std::filesystem::path& folder,
                                std::chrono::system_clock::time_point now,
                                std::optional<std::uint32_t> previous) {
    std::uint32_t time = garmin_time(now);
    if (previous) {
        time = std::max(time, one_second_after(*previous));
    }
    if (const std::optional<std::uint32_t> newest = newest_creation_time(folder)) {
        time = std::max(time, one_second_after(*newest));
    }
    return time;
}

}  // namespace speedvane::gpi
