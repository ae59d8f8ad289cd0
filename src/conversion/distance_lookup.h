#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "alerts/alert_table.h"
#include "common/number_notation.h"

namespace speedvane {

// Chooses a point's alert distance from the alert table, by its speed tag and by the types of
// the table that occur in the file title of its point list.
//
// Pass 1 walks the rows whose type (lower-cased) occurs in the lower-cased title, pass 2 (only
// when pass 1 gave the empty text) the rows whose type is "unknown"; in both, the first row
// whose speed test holds gives its distance cell. The speed test holds when the speed cell
// equals the speed tag exactly, or when the tag reads as -1 and the speed cell is "unknown"
// in any letter case. The tag is read as a number whenever the table has a data row, so a tag
// that is no number fails even where a speed cell equals it.
//
// One lookup serves one point list: the title's matches, and the row chosen for each of the
// first few speed tags it meets, are worked out once and kept until the table changes, while
// the distance cells are read at every call, so that edits made during a conversion take part
// at once.
class DistanceLookup {
  public:
    DistanceLookup(const AlertTable& table, std::string_view ftitle, NumberNotation notation);

    // The distance cell of the chosen row, or the empty text when no row applies; valid until
    // the table changes. Throws a TypeMismatch Failure when the speed tag is no number and the
    // table has data rows.
    const std::string& find(std::string_view speed);

    // The chosen row itself (a data row), or 0 when no row applies; find() gives its distance.
    std::size_t find_row(std::string_view speed);

  private:
    void refresh();
    // The row whose distance cell answers the speed tag, 0 when none applies.
    std::size_t choose_row(std::string_view speed) const;

    const AlertTable& m_table;
    std::string m_title;  // lower case
    NumberNotation m_notation;
    std::uint64_t m_revision = 0;
    bool m_fresh = false;
    std::vector<std::size_t> m_title_rows;     // rows whose type occurs in the title
    std::vector<std::size_t> m_fallback_rows;  // rows of type "unknown"
    std::vector<bool> m_speed_unknown;         // per row: the speed cell is "unknown"

    // Speed tags already looked up (all numbers) and their chosen rows, 0 for none. A list
    // uses a handful of speeds; the bound keeps one with a different tag on every line from
    // growing the cache.
    struct KnownSpeed {
        std::string speed;
        std::size_t row;
    };
    static constexpr std::size_t kKnownSpeedLimit = 32;
    std::vector<KnownSpeed> m_known_speeds;
    std::size_t m_last_known = 0;  // the entry that answered the last lookup
};

// One lookup, as the alert table stands: the text of the chosen distance cell or "".
std::string get_distance(const AlertTable& table, std::string_view speed, std::string_view ftitle,
                         const NumberNotation& notation);

}  // namespace speedvane
