#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "conversion/point_line.h"

namespace speedvane {

// What went wrong with a point line that cannot be converted, and what to do about it, in
// words a driver understands: the cause a failure's description ends with, after its kind
// and place ("Subscript out of range in line 12 of 'Fixed.csv': line 12 is blank: delete
// it"). The line is the normalised one (decoded, without quoting); first_point is true while
// no point line came before it in the list, where a header row stands.

// A line with fewer than two fields: blank, without a comma, or separated otherwise.
std::string cause_of_missing_fields(PaddedLine line, std::uint64_t line_number);

// A latitude (or longitude) that is no number or lies outside its range.
std::string cause_of_bad_coordinate(const PointLine& point, bool latitude,
                                    std::uint64_t line_number, bool first_point);

// A speed tag that is no number.
std::string cause_of_bad_speed(std::string_view speed);

// A character XML cannot hold, by its code.
std::string cause_of_bad_character(unsigned code);

}  // namespace speedvane
