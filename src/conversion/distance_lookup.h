#pragma once

#include <cstddef>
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
// A lookup is worked out for the table as it stands when it is made (which rows each pass
// walks); after any change of the table, make a new one. The conversion keeps its answers in
// its proximity memo.
class DistanceLookup {
  public:
    DistanceLookup(const AlertTable& table, std::string_view ftitle, NumberNotation notation);

    // The chosen row (a data row), or 0 when no row applies. Throws a TypeMismatch Failure
    // when the speed tag is no number and the table has data rows.
    std::size_t find_row(std::string_view speed) const;

    // The distance cell of the chosen row, or the empty text when no row applies.
    const std::string& find(std::string_view speed) const;

  private:
    const AlertTable& m_table;
    NumberNotation m_notation;
    std::vector<std::size_t> m_title_rows;     // rows whose type occurs in the title
    std::vector<std::size_t> m_fallback_rows;  // rows of type "unknown"
    std::vector<bool> m_speed_unknown;         // per row: the speed cell is "unknown"
};

// One lookup, as the alert table stands: the text of the chosen distance cell or "".
std::string get_distance(const AlertTable& table, std::string_view speed, std::string_view ftitle,
                         const NumberNotation& notation);

}  // namespace speedvane
