#include "gps_unit/poi_creation_times.h"

#include <fstream>
#include <system_error>

namespace speedvane::gps_unit {

namespace {

constexpr std::size_t kTimeAt = 16;  // after the record head and "GRMREC00"
constexpr std::size_t kHeadBytes = kTimeAt + 4;

bool has_header1(std::string_view head) {
    return head.size() >= kHeadBytes && head[0] == '\0' && head[1] == '\0' &&
           head.substr(8, 8) == "GRMREC00";
}

bool ends_with_extension(const std::string& name, std::string_view extension) {
    if (name.size() <= extension.size() + 1 || name[name.size() - extension.size() - 1] != '.') {
        return false;
    }
    for (std::size_t i = 0; i < extension.size(); ++i) {
        auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c + 32) : c; };
        if (lower(name[name.size() - extension.size() + i]) != lower(extension[i])) {
            return false;
        }
    }
    return true;
}

}  // namespace

std::optional<std::uint32_t> gpi_creation_time(std::string_view head) {
    if (!has_header1(head)) {
        return std::nullopt;
    }
    std::uint32_t time = 0;
    for (std::size_t i = 0; i < 4; ++i) {
        time |= static_cast<std::uint32_t>(static_cast<unsigned char>(head[kTimeAt + i]))
                << (8 * i);
    }
    return time;
}

bool set_gpi_creation_time(std::string& bytes, std::uint32_t time) {
    if (!has_header1(bytes)) {
        return false;
    }
    for (std::size_t i = 0; i < 4; ++i) {
        bytes[kTimeAt + i] = static_cast<char>((time >> (8 * i)) & 0xFFu);
    }
    return true;
}

std::optional<std::uint32_t> newest_gpi_creation_time(const std::filesystem::path& folder,
                                                      std::string_view extension) {
    std::optional<std::uint32_t> newest;
    std::error_code error;
    for (const auto& entry : std::filesystem::directory_iterator(folder, error)) {
        std::error_code kind_error;
        if (!entry.is_regular_file(kind_error) ||
            !ends_with_extension(entry.path().filename().string(), extension)) {
            continue;
        }
        std::ifstream file(entry.path(), std::ios::binary);
        char head[kHeadBytes];
        if (!file.read(head, sizeof head)) {
            continue;
        }
        if (auto time = gpi_creation_time(std::string_view(head, sizeof head))) {
            if (!newest || *time > *newest) {
                newest = time;
            }
        }
    }
    return newest;
}

}  // namespace speedvane::gps_unit
