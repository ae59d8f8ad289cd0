#pragma once

#include <array>
#include <cstddef>
#include <string>
#include <string_view>

namespace speedvane {

// The first four fields of a point line that holds double quotes, the way lists in the common
// POI format quote a name or a comment that holds commas:
// - a field that begins with a double quote (blanks before it allowed) is quoted when a later
//   quote on the line is followed by nothing but blanks up to a comma or the line's end; the
//   first such quote closes it. Its commas do not split it, and the opening and closing quotes
//   are not part of its text; the blanks around them are;
// - every other double quote is removed wherever it stands (a quote inside a quoted field, a
//   quote within an unquoted field, an opening quote that nothing closes), and every other
//   field ends at the next comma, exactly as in a line without quotes;
// - fields after the fourth are ignored.
// So a line whose quoted fields hold no comma gives the same fields as the same line with
// every quote removed. Blanks are spaces and tabs.
struct QuotedLineFields {
    std::array<std::string_view, 4> field;
    std::size_t count = 0;  // 1 to 4: how many of the first four fields the line has
};

class QuotedLineSplitter {
  public:
    // Bytes that can be read after each field (its own copy is followed by them), so that a
    // coordinate, a short field and a speed tag are each read in whole loads, as in a line.
    static constexpr std::size_t kReadableAfterField = 16;

    // The fields of line; valid until the next split.
    QuotedLineFields split(std::string_view line);

  private:
    std::string m_text;  // the fields' texts, each followed by kReadableAfterField bytes
};

}  // namespace speedvane
