#include "conversion/point_line.h"

#include <algorithm>

#include "conversion/line_check.h"
#include "conversion/windows1252.h"

namespace speedvane {
namespace {

constexpr PaddedLiteral kNoSpeed("-1");

}  // namespace

PaddedLine PointLine::speed_tag() const {
    return has_speed_tag() ? name.from(name_at + 1) : kNoSpeed.line();
}

PointLine split_point_line(PaddedLine line, const LineShape& shape) {
    PointLine point;
    const std::size_t* const commas = shape.commas;
    const std::size_t end = line.size();
    switch (shape.comma_count) {
        case 0:
            point.lon = line;
            point.field_count = 1;
            return point;
        case 1:
            point.lon = line.part(0, commas[0]);
            point.lat = line.part(commas[0] + 1, end);
            point.field_count = 2;
            return point;
        case 2:
            point.name = line.part(commas[1] + 1, end);
            point.field_count = 3;
            break;
        default:
            point.name = line.part(commas[1] + 1, commas[2]);
            point.comment = line.part(commas[2] + 1, shape.comma_count == 4 ? commas[3] : end);
            point.field_count = 4;
            break;
    }
    point.lon = line.part(0, commas[0]);
    point.lat = line.part(commas[0] + 1, commas[1]);
    // The line's first '@' is the name's when it lies in the name; one in a coordinate fails
    // the line anyway, and is looked for again only then.
    const std::size_t name_start = commas[1] + 1;
    const std::size_t at = shape.first_at;
    if (at == std::string_view::npos || at >= name_start + point.name.size()) {
        point.name_at = std::string_view::npos;
    } else if (at >= name_start) {
        point.name_at = at - name_start;
    } else {
        point.name_at = point.name.text().find('@');
    }
    return point;
}

bool LineNormaliser::normalise(PaddedLine& line, LineShape& shape, unsigned& forbidden_code) {
    const LineCheck check = check_line(line.text());
    if (check.forbidden_at != std::string_view::npos) {
        forbidden_code = check.forbidden_code;
        return false;
    }
    bool rebuilt = false;
    if (!check.valid_utf8) {
        append_windows1252_as_utf8(m_decoded.start(), line.text());
        line = m_decoded.line();
        rebuilt = true;
    }
    if (shape.quoted) {
        // A comment line is told by its first character without quotes, before any field is
        // read (the text of a quoted field may begin with a quote of its own: """;x" is one).
        if (const std::size_t first = line.text().find_first_not_of('"');
            first != std::string_view::npos && line[first] == ';') {
            line = line.from(first);
            return true;
        }
        // A quoted field may hold commas: the line is parted where its splitter says, and its
        // shape (plain or not, the '@') is that of the rebuilt line.
        const QuotedLine quoted = m_quoted.split(line.text());
        line = quoted.text;
        shape = shape_of(line);
        if (shape.quoted) {
            // A quote the text keeps (from a doubled one) stopped the scan: the '@' is looked
            // for again, and the line is escaped as it is written.
            shape.first_at = line.text().find('@');
        }
        std::copy_n(quoted.separators.begin(), quoted.separator_count, shape.commas);
        shape.comma_count = quoted.separator_count;
        return true;
    }
    if (rebuilt) {
        shape = shape_of(line);
    }
    return true;
}

}  // namespace speedvane
