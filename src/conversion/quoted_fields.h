#pragma once

#include <array>
#include <cstddef>
#include <string>
#include <string_view>

#include "conversion/padded_line.h"

namespace speedvane {

// A point line that holds double quotes, rebuilt from its first four fields the way lists in
// the common POI format quote a name or a comment that holds commas:
// - a field that begins with a double quote (blanks before it allowed) is quoted when a later
//   quote on the line is followed by nothing but blanks up to a comma or the line's end; the
//   first such quote closes it. Its commas do not split it, and the opening and closing quotes
//   are not part of its text; the blanks around them are;
// - inside a quoted field two double quotes in a row are one double quote of its text (as
//   spreadsheets write a quote), and never close it;
// - every other double quote is removed wherever it stands (a lone quote inside a quoted
//   field, a quote within an unquoted field, an opening quote that nothing closes), and every
//   other field ends at the next comma, exactly as in a line without quotes;
// - fields after the fourth are ignored.
// So a line whose quoted fields hold no comma and no doubled quote gives the same fields as
// the same line with every quote removed. Blanks are spaces and tabs.
struct QuotedLine {
    // The fields' texts in order, a comma between each two, padded as a line from the reader
    // is. The only double quotes left are those a quoted field's doubled quotes stand for.
    PaddedLine text;
    // Where text is parted into fields: the positions of the commas between them, not of those
    // inside a field. One fewer than the fields.
    std::array<std::size_t, 3> separators{};
    std::size_t separator_count = 0;
};

class QuotedLineSplitter {
  public:
    // The line rebuilt from its fields; valid until the next split.
    QuotedLine split(std::string_view line);

  private:
    RebuiltLine m_text;
};

}  // namespace speedvane
