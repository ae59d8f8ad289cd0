#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "alerts/alert_table.h"
#include "common/number_notation.h"
#include "conversion/distance_lookup.h"
#include "conversion/padded_line.h"

namespace speedvane {

// What the alert table gives the points of one speed tag.
struct Proximity {
    enum class Status {
        Found,               // metres and the extensions block are ready
        SpeedNotANumber,     // the tag is no number (and the table has data rows)
        DistanceNotANumber,  // the chosen row's distance is no number
    };
    // Where the distance comes from. A point's speed that no row gives a distance falls back
    // on the distance for an unknown speed (the list's type first, then type Unknown), so that
    // no point a table can serve is left without an alert; the GPX name and the speed the
    // point carries stay its own. The tag 0 asks for no alert and takes no such fallback.
    enum class Source {
        SpeedRow,       // the row for the point's speed (or for an unknown speed, without a tag)
        UnknownSpeed,   // no row for its speed: the row for an unknown speed
        NoAlertWanted,  // the tag 0 and no row for it: no Proximity
        NoRow,          // no row for its speed nor for an unknown speed: no Proximity
    };
    Status status = Status::Found;
    Source source = Source::SpeedRow;
    std::size_t row = 0;  // the data row the distance comes from; 0 for none
    std::string metres;   // the Proximity text in metres; empty when the point has none
    std::optional<double> metres_value;  // that text read as a number, once; none when empty
    std::string extensions;              // the waypoint's GPX extensions block with that Proximity
    std::string distance;                // the distance cell as the table holds it, for messages
};

// What the memo gives one speed tag: the Proximity of its row and the tag read as a number.
struct TagAnswer {
    const Proximity* proximity = nullptr;
    // The speed in the list's units (mph or km/h) when the tag reads as a number above 0;
    // none for no tag ("-1"), 0, and a tag that is no number.
    std::optional<double> speed;
};

// The conversion's one memo: from a point's speed tag to its Proximity, built at the first
// point of each tag and kept while the table stays as it is. Any change of the table (its
// revision number moves) starts the memo over, so an edit made during a conversion takes part
// from the next point on.
//
// A list uses a handful of speed tags, so the memo is a small 2-way set-associative table:
// a tag's bytes choose a set of two entries; a tag that finds both taken by others replaces
// the second. Behind it, the answer of each table row is built once.
class ProximityMemo {
  public:
    // The distances are in feet when miles_per_hour, in metres otherwise.
    ProximityMemo(const AlertTable& table, std::string_view ftitle, NumberNotation notation,
                  bool miles_per_hour);

    const TagAnswer& find(PaddedLine speed) {
        if (m_revision != m_table.revision()) {
            start_over();
        }
        const Key key = key_of(speed);
        Entry* const set = &m_entries[kWays * (key.hash >> (64 - kSetBits))];
        for (std::size_t way = 0; way < kWays; ++way) {
            const Entry& entry = set[way];
            if (entry.head == key.head && entry.size == key.size &&
                entry.answer.proximity != nullptr &&
                (!entry.long_tag || m_long_tags[&entry - m_entries.data()] == speed.text())) {
                return entry.answer;
            }
        }
        return find_and_remember(speed, key, set);
    }

  private:
    static constexpr std::size_t kWays = 2;
    static constexpr unsigned kSetBits = 5;

    // A tag's first eight bytes (the first one lowest, zeros after a shorter tag) and size.
    struct Key {
        std::uint64_t head = 0;
        std::size_t size = 0;
        std::uint64_t hash = 0;
    };
    struct Entry {
        std::uint64_t head = 0;
        std::size_t size = 0;
        TagAnswer answer;       // no proximity: the entry is free
        bool long_tag = false;  // more than eight bytes: the whole tag is in m_long_tags
    };

    static Key key_of(PaddedLine speed) {
        static_assert(kLinePadding >= sizeof(std::uint64_t), "one 8-byte load from the tag");
        Key key;
        key.size = speed.size();
        std::memcpy(&key.head, speed.data(), sizeof key.head);
        if (key.size < sizeof key.head) {
            key.head &= (std::uint64_t{1} << (8 * key.size)) - 1;
        }
        // Fibonacci hashing: the top bits of the product pick the set.
        key.hash = (key.head ^ key.size) * 0x9E3779B97F4A7C15u;
        return key;
    }
    const TagAnswer& find_and_remember(PaddedLine speed, const Key& key, Entry* set);
    std::unique_ptr<Proximity> make_proximity(std::size_t row, Proximity::Source source) const;
    bool gives_distance(std::size_t row) const {
        return row != 0 && !m_table.cell(row, AlertColumn::Distance).empty();
    }
    void start_over();

    const AlertTable& m_table;
    std::string m_ftitle;
    NumberNotation m_notation;
    bool m_miles_per_hour;
    std::uint64_t m_revision;
    std::optional<DistanceLookup> m_lookup;
    std::vector<std::unique_ptr<Proximity>> m_by_row;          // the row for the speed
    std::vector<std::unique_ptr<Proximity>> m_unknown_by_row;  // the row for an unknown speed
    std::unique_ptr<Proximity> m_no_alert_wanted;
    std::unique_ptr<Proximity> m_no_row;
    std::array<Entry, kWays << kSetBits> m_entries;
    std::array<std::string, kWays << kSetBits> m_long_tags;  // beside the entries, by place
};

}  // namespace speedvane
