/*
 * Reads and overwrites the four-byte time, lowest byte first, at a fixed place in a GPI file's
 * first record. Both functions ask has_header1 before touching a byte, so input that is too short
 * or of another kind gives none or false and stays unchanged.
 */
#include "gps_unit/poi_creation_times.h"

#include "gpi/creation_time.h"

namespace speedvane::gps_unit {

namespace {

constexpr std::size_t kTimeAt = gpi::kCreationTimeOffset;
constexpr std::size_t kHeadBytes = kTimeAt + 4;

bool has_header1(std::string_view head) {
    // The length test comes first, as the indexing after it relies on it.
    return head.size() >= kHeadBytes && head[0] == '\0' && head[1] == '\0' &&
           head.substr(8, 8) == "GRMREC00";
}

}  // namespace

std::optional<std::uint32_t> gpi_creation_time(std::string_view head) {
    if (!has_header1(head)) {
        return std::nullopt;
    }
    std::uint32_t time = 0;
    for (std::size_t i = 0; i < 4; ++i) {
        // Without the cast to unsigned char, a byte such as 0xE0 could be sign-extended and set
        // all the higher bits.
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
        // 0x12345678 is stored as 78 56 34 12.
        bytes[kTimeAt + i] = static_cast<char>((time >> (8 * i)) & 0xFFu);
    }
    return true;
}

}  // namespace speedvane::gps_unit
