#include "gpi/poi_store.h"

#include <cassert>
#include <cstring>
#include <optional>

#include "gpi/western_text.h"

namespace speedvane::gpi {
namespace {

constexpr std::size_t kLengths = 4;  // the name's and the comment's 16-bit lengths

void put_u16(char* at, std::size_t value) {
    at[0] = static_cast<char>(value & 0xFF);
    at[1] = static_cast<char>(value >> 8);
}

// Where char is signed, a byte from 0x80 up would widen to a negative number and spoil the sum,
// hence the casts.
std::size_t get_u16(const char* at) {
    return static_cast<unsigned char>(at[0]) |
           (static_cast<std::size_t>(static_cast<unsigned char>(at[1])) << 8);
}

}  // namespace

std::string_view cut_utf8_longer(std::string_view text, std::size_t max_bytes) {
    std::size_t end = max_bytes;
    // A continuation byte (10xxxxxx) belongs to the character before it.
    while (end > 0 && (static_cast<unsigned char>(text[end]) & 0xC0u) == 0x80u) {
        --end;
    }
    return text.substr(0, end);
}

bool PoiStore::add(std::int32_t latitude, std::int32_t longitude, std::string_view name,
                   std::string_view comment, AlertValues alert, bool ascii) {
    name = cut_utf8(name, kMaxText);
    comment = cut_utf8(comment, kMaxText);
    const std::size_t size = kLengths + name.size() + comment.size();
    if (m_used_in_last + size > kTextBlock) {
        if ((m_blocks.size() + 1) * kTextBlock > UINT32_MAX) {
            return false;
        }
        m_blocks.push_back(std::make_unique_for_overwrite<char[]>(kTextBlock));
        m_used_in_last = 0;
    }
    char* const at = m_blocks.back().get() + m_used_in_last;
    put_u16(at, name.size());
    put_u16(at + 2, comment.size());
    // An empty text may have no data at all: memcpy is not given its null pointer.
    if (!name.empty()) {
        std::memcpy(at + kLengths, name.data(), name.size());
    }
    if (!comment.empty()) {
        std::memcpy(at + kLengths + name.size(), comment.data(), comment.size());
    }
    const auto position =
        static_cast<std::uint32_t>((m_blocks.size() - 1) * kTextBlock + m_used_in_last);
    m_used_in_last += size;
    const auto record_size = static_cast<std::uint16_t>(
        waypoint_record_size(name.size(), comment.size(), alert.any(), /*icon=*/false));
    std::uint16_t western_saving = 0;
    assert(!ascii || (windows1252_length(name) == name.size() &&
                      windows1252_length(comment) == comment.size()));
    if (m_all_western && !ascii) {
        const std::optional<std::size_t> western_name = windows1252_length(name);
        const std::optional<std::size_t> western_comment = windows1252_length(comment);
        m_all_western = western_name && western_comment;
        if (m_all_western) {
            western_saving = static_cast<std::uint16_t>(name.size() - *western_name +
                                                        comment.size() - *western_comment);
        }
    }
    m_points.push_back(
        StoredPoi{latitude, longitude, position, alert, record_size, western_saving});
    return true;
}

// The views point into the block, which stays put when more are added. Position 1048676 is byte
// 100 of block 1.
PoiStore::Texts PoiStore::texts(const StoredPoi& point) const {
    const char* const at = m_blocks[point.texts / kTextBlock].get() + point.texts % kTextBlock;
    const std::size_t name_size = get_u16(at);
    const std::size_t comment_size = get_u16(at + 2);
    return {std::string_view(at + kLengths, name_size),
            std::string_view(at + kLengths + name_size, comment_size)};
}

}  // namespace speedvane::gpi
