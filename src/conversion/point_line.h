#pragma once

#include <cstddef>
#include <string_view>

#include "conversion/line_shape.h"
#include "conversion/padded_line.h"
#include "conversion/quoted_fields.h"

namespace speedvane {

// The fields of one point line that the GPX file uses: longitude, latitude, name and comment,
// split at every comma with no trimming; fields after the fourth are ignored. The name may
// end in '@' and a speed tag: the tag is the text after the name's first '@'.
struct PointLine {
    std::size_t field_count = 1;  // 1 to 4: how many of the four fields the line has
    PaddedLine lon;
    PaddedLine lat;
    PaddedLine name;
    PaddedLine comment;
    std::size_t name_at = std::string_view::npos;  // the name's first '@', npos for none

    bool has_speed_tag() const { return name_at != std::string_view::npos; }
    // The name before its '@' (the whole name without a tag).
    PaddedLine point_name() const { return name.part(0, has_speed_tag() ? name_at : name.size()); }
    // The speed tag, "-1" for a name without one (the same as no tag).
    PaddedLine speed_tag() const;
};

// Splits a line at the commas its shape found.
PointLine split_point_line(PaddedLine line, const LineShape& shape);

// Makes any line of a point list into a line of UTF-8 text without quoting, the form the
// fields are split from: a line that is not UTF-8 is read as Windows-1252 (as spreadsheets
// save lists), and a line with double quotes is rebuilt from its fields by the
// QuotedLineSplitter (a quoted field keeps its commas and its doubled quotes as one quote;
// every other quote is removed), its shape's commas then being the splitter's separators.
class LineNormaliser {
  public:
    // Replaces line and its shape by their normal form (the same line when nothing needed
    // changing). Returns false, and the character's code, when the line holds a character
    // that XML cannot hold (a control other than tab, U+FFFE, U+FFFF).
    bool normalise(PaddedLine& line, LineShape& shape, unsigned& forbidden_code);

  private:
    RebuiltLine m_decoded;
    QuotedLineSplitter m_quoted;
};

}  // namespace speedvane
