/*
 * Turns a line that has already failed into advice, by guessing the mistake behind it. The
 * functions for fields, coordinates and speeds test the narrow guesses first and fall back to a
 * general cause, so the order of the tests decides which advice is given. They take the failure
 * for granted: their last returns are reached by elimination, not by proof. No state is kept
 * between calls.
 */
#include "conversion/line_failure_causes.h"

#include <cstdio>

#include "common/blank_text.h"
#include "common/failure.h"
#include "conversion/decimal_magnitude.h"

namespace speedvane {
namespace {

bool holds_letter(std::string_view text) {
    for (char c : text) {
        if ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z')) {
            return true;
        }
    }
    return false;
}

bool holds_digit(std::string_view text) {
    for (char c : text) {
        if (is_digit(c)) {
            return true;
        }
    }
    return false;
}

// A word such as a header row holds for a coordinate column: "lon", "Latitude", "X".
bool is_column_title(std::string_view text) {
    constexpr std::size_t kLongestTitle = 40;
    return text.size() <= kLongestTitle && holds_letter(text) && !holds_digit(text);
}

// Digits only, after an optional minus sign: the whole part of a number whose decimal point
// became a comma.
bool is_whole_number(std::string_view text) {
    if (!text.empty() && text.front() == '-') {
        text.remove_prefix(1);
    }
    if (text.empty()) {
        return false;
    }
    for (char c : text) {
        if (!is_digit(c)) {
            return false;
        }
    }
    return true;
}

std::string line_word(std::uint64_t line_number) {
    return "line " + std::to_string(line_number);
}

// A line whose fields are parted by semicolons or tabs, as some spreadsheets save a list.
const char* other_separator(std::string_view text) {
    if (text.find(';') != std::string_view::npos) {
        return "semicolons";
    }
    if (text.find('\t') != std::string_view::npos) {
        return "tabs";
    }
    return nullptr;
}

}  // namespace

std::string cause_of_missing_fields(PaddedLine line, std::uint64_t line_number) {
    const std::string_view text = line.text();
    const std::size_t first = text.find_first_not_of(" \t");
    // The search gives npos for an empty line too, so this test comes before the one for blanks,
    // and both come before text[first], which needs a real index.
    if (text.empty()) {
        return line_word(line_number) + " is blank: delete it";
    }
    if (first == std::string_view::npos) {
        return line_word(line_number) + " holds only blanks: delete it";
    }
    // Tested before the separators, since " ;old camera" holds a semicolon as well and would be
    // reported as a list parted by semicolons.
    if (text[first] == ';') {
        return line_word(line_number) +
               " begins with a blank before ';': delete the blank to make it a comment";
    }
    if (const char* separator = other_separator(text)) {
        return "the fields of " + line_word(line_number) + " are separated by " + separator +
               ": save the list with commas";
    }
    return line_word(line_number) +
           " has no comma: write the longitude, the latitude, the name and the comment with a "
           "comma between each two";
}

std::string cause_of_bad_coordinate(const PointLine& point, bool latitude,
                                    std::uint64_t line_number, bool first_point) {
    const std::string_view field = latitude ? point.lat.text() : point.lon.text();
    const std::string shown = quoted_for_message(field);
    // Both fields must be words: in a first line "lon,51.5" only the longitude is, so it is
    // reported as not a number.
    if (first_point && is_column_title(point.lon.text()) && is_column_title(point.lat.text())) {
        return line_word(line_number) + " looks like a header row (" + shown +
               "): delete it or begin it with ';'";
    }
    if (const char* separator = other_separator(point.lon.text())) {
        return "the fields of " + line_word(line_number) + " are separated by " + separator +
               ": save the list with commas";
    }
    // Commas as decimal points split "-0,1234,51,5678" into longitude -0, latitude 1234 and name
    // 51. The longitude is in range, so the mistake shows only at the latitude, and it must be
    // tested before the range, which would blame 1234.
    if (latitude && point.field_count >= 3 && is_whole_number(point.lon.text()) &&
        is_whole_number(point.lat.text()) && is_whole_number(point.name.text())) {
        return "the numbers are written with decimal commas (" + std::string(point.lon.text()) +
               "," + std::string(point.lat.text()) + "...): save the list with decimal points";
    }
    const DecimalMagnitude magnitude = compare_decimal_magnitude(field, latitude ? 90 : 180);
    if (!magnitude.valid) {
        return shown + " is not a number: write " +
               (latitude ? "the latitude in decimal degrees, such as 51.5"
                         : "the longitude in decimal degrees, such as -0.1234");
    }
    if (latitude) {
        const DecimalMagnitude as_longitude = compare_decimal_magnitude(field, 180);
        const DecimalMagnitude longitude = compare_decimal_magnitude(point.lon.text(), 90);
        // The hint is added only if each value would fit in the other's place: for "45.2,-120.5"
        // the latitude field -120.5 fits a longitude and 45.2 a latitude.
        if (as_longitude.against_limit <= 0 && longitude.valid && longitude.against_limit <= 0) {
            return shown +
                   " lies outside -90 to 90 (a line gives the longitude first, then the "
                   "latitude)";
        }
        return shown + " lies outside -90 to 90";
    }
    // Equal to the limit and positive means 180 itself, which is the same meridian as -180; 180.5
    // gets the plain message below.
    if (magnitude.against_limit == 0 && !magnitude.negative) {
        return shown + " lies outside -180 to 180 (180 itself excluded): write -180 for it";
    }
    return shown + " lies outside -180 to 180";
}

std::string cause_of_bad_speed(std::string_view speed) {
    if (speed.empty()) {
        return "the name ends in '@' without a speed: write the speed after it (Camera@30) or "
               "delete the '@'";
    }
    // The speed starts after the first '@', so "A@4@30" arrives here as "4@30".
    if (speed.find('@') != std::string_view::npos) {
        return "the speed " + quoted_for_message(speed) +
               " is not a number: a name holds one '@', right before its speed";
    }
    return "the speed " + quoted_for_message(speed) +
           " is not a number: write the speed in digits after the '@' (Camera@30)";
}

std::string cause_of_bad_character(unsigned code) {
    // Room for "U+", the eight hex digits of a 32-bit code and the closing null; short codes are
    // padded, so 1 gives U+0001.
    char text[16];
    std::snprintf(text, sizeof text, "U+%04X", code);
    return std::string(text) + " is a character a GPX file cannot hold: delete it from the line";
}

}  // namespace speedvane
