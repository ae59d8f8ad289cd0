#pragma once

#include <cstdint>
#include <memory>
#include <string_view>
#include <vector>

#include "gpi/gpi_records.h"

namespace speedvane::gpi {

// One point as the store keeps it until the file is written: 20 bytes, its texts elsewhere.
struct StoredPoi {
    std::int32_t latitude = 0;   // semicircles
    std::int32_t longitude = 0;  // semicircles
    std::uint32_t texts = 0;     // where its name and comment start in the store's text
    AlertValues alert;
    // The size of its Waypoint record with UTF-8 texts and no bitmap reference, and how many
    // bytes fewer its texts take in Windows-1252 (when they fit it): known without a look at
    // its texts, as the areas are sized in the order of places, in which the texts lie
    // scattered.
    std::uint16_t record_size = 0;
    std::uint16_t western_saving = 0;

    std::uint32_t size(TextForm form, bool icon) const {
        return std::uint32_t{record_size} - (form == TextForm::Windows1252 ? western_saving : 0) +
               (icon ? static_cast<std::uint32_t>(kBitmapReference) : 0);
    }
};
static_assert(sizeof(StoredPoi) == 20);

// The points of one file and their texts, kept compactly: a GPI file can only be written once
// every point is known, as its areas group the points by place. The texts live in blocks of
// kTextBlock bytes, each text pair whole in one block, so that storing them never copies what
// was stored before (a growing string would, and would hold three times the text while it
// does). A text position is 32 bits: a GPI file cannot be larger than 4 GiB anyway, as its
// records' lengths are 32-bit numbers.
class PoiStore {
  public:
    // Texts are cut to this many bytes (at a character's start), so that a record's size
    // fits 16 bits.
    static constexpr std::size_t kMaxText = 1024;

    struct Texts {
        std::string_view name;
        std::string_view comment;
    };

    // Keeps a point; name and comment are UTF-8. ascii says that both are known to be ASCII
    // (the same bytes in Windows-1252), so that they need no look for the code page. Returns
    // false, keeping nothing, when the text would pass the 4 GiB that a position can address.
    bool add(std::int32_t latitude, std::int32_t longitude, std::string_view name,
             std::string_view comment, AlertValues alert, bool ascii = false);

    // Whether every text kept so far can be written in Windows-1252.
    bool all_western() const { return m_all_western; }

    std::vector<StoredPoi>& points() { return m_points; }
    const std::vector<StoredPoi>& points() const { return m_points; }
    Texts texts(const StoredPoi& point) const;
    // Asks for a point's texts to be brought into the cache, ahead of texts().
    void prefetch_texts(const StoredPoi& point) const {
        __builtin_prefetch(m_blocks[point.texts / kTextBlock].get() + point.texts % kTextBlock);
    }

    static constexpr std::size_t kTextBlock = 1 << 20;

  private:
    std::vector<StoredPoi> m_points;
    std::vector<std::unique_ptr<char[]>> m_blocks;
    std::size_t m_used_in_last = kTextBlock;  // bytes used in the last block
    bool m_all_western = true;
};

// text cut to at most max_bytes, ending before a character that would not fit whole. Texts
// are almost always shorter: only the cut itself is out of line.
std::string_view cut_utf8_longer(std::string_view text, std::size_t max_bytes);
inline std::string_view cut_utf8(std::string_view text, std::size_t max_bytes) {
    return text.size() <= max_bytes ? text : cut_utf8_longer(text, max_bytes);
}

}  // namespace speedvane::gpi
