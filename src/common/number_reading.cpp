#include "common/number_reading.h"

#include <algorithm>
#include <cfloat>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <string>
#include <system_error>

#include "common/blank_text.h"
#include "common/failure.h"

namespace speedvane {
namespace {

// The power of ten of the first nonzero digit of a from_chars-form text (digits, '.',
// exponent; no sign), saturated; tells an underflow from an overflow.
std::int64_t decimal_magnitude(std::string_view text) {
    std::int64_t magnitude = 0;
    bool nonzero_seen = false;
    bool after_point = false;
    std::size_t i = 0;
    for (; i < text.size() && text[i] != 'e' && text[i] != 'E'; ++i) {
        char c = text[i];
        if (c == '.') {
            after_point = true;
        } else if (!after_point) {
            if (nonzero_seen) {
                ++magnitude;
            } else if (c != '0') {
                nonzero_seen = true;
            }
        } else if (!nonzero_seen) {
            --magnitude;
            if (c != '0') {
                nonzero_seen = true;
            }
        }
    }
    std::int64_t exponent = 0;
    bool exponent_negative = false;
    if (i < text.size()) {
        ++i;
        if (i < text.size() && (text[i] == '+' || text[i] == '-')) {
            exponent_negative = text[i++] == '-';
        }
        for (; i < text.size(); ++i) {
            exponent = std::min(exponent * 10 + (text[i] - '0'), std::int64_t{1} << 40);
        }
    }
    return magnitude + (exponent_negative ? -exponent : exponent);
}

// Converts a text already in from_chars form (sign, digits, '.', exponent). Values beyond the
// range of a double come back as nothing; underflow gives zero of the right sign.
std::optional<double> convert_checked(std::string_view text) {
    double value = 0.0;
    const char* first = text.data();
    const char* last = text.data() + text.size();
    bool negative = false;
    if (first != last && (*first == '+' || *first == '-')) {
        // from_chars takes no leading '+'; the sign is applied here for both.
        negative = *first == '-';
        ++first;
    }
    auto [end, error] = std::from_chars(first, last, value, std::chars_format::general);
    if (end != last) {
        return std::nullopt;
    }
    if (error == std::errc::result_out_of_range) {
        if (decimal_magnitude(std::string_view(first, last - first)) >= 0) {
            return std::nullopt;
        }
        value = 0.0;
    } else if (error != std::errc{}) {
        return std::nullopt;
    }
    return negative ? -value : value;
}

// Reads text when it is one decimal number with blanks around it: optional sign, digits with
// an optional fraction after the separator, and, where allowed, an exponent. The text is
// checked where it stands; only a separator other than the period needs a copy, because
// from_chars knows the period only.
//
// Coordinates and speeds have few digits: with at most 15 digits and no exponent the digits
// form an integer below 2^53 and the power of ten is exact, so one division gives the
// correctly rounded value, the same double from_chars gives, at a fraction of the cost.
std::optional<double> read_decimal(std::string_view text, char separator, bool allow_exponent) {
    static constexpr double kPowersOfTen[] = {1e0, 1e1, 1e2,  1e3,  1e4,  1e5,  1e6,  1e7,
                                              1e8, 1e9, 1e10, 1e11, 1e12, 1e13, 1e14, 1e15};
    constexpr std::size_t kExactDigits = 15;
    text = trim_blanks(text);
    std::size_t i = 0;
    bool negative = false;
    if (i < text.size() && (text[i] == '+' || text[i] == '-')) {
        negative = text[i] == '-';
        ++i;
    }
    std::size_t digits = 0;
    // The digits as one integer; it wraps around past 19 digits, but is used only up to 15.
    std::uint64_t mantissa = 0;
    auto take_digits = [&] {
        const std::size_t first = i;
        while (i < text.size() && is_digit(text[i])) {
            mantissa = mantissa * 10 + static_cast<std::uint64_t>(text[i] - '0');
            ++i;
        }
        digits += i - first;
        return i - first;
    };
    take_digits();
    std::size_t separator_at = std::string_view::npos;
    std::size_t fraction_digits = 0;
    if (i < text.size() && text[i] == separator) {
        separator_at = i++;
        fraction_digits = take_digits();
    }
    if (digits == 0) {
        return std::nullopt;
    }
    bool has_exponent = false;
    if (allow_exponent && i < text.size() && (text[i] == 'e' || text[i] == 'E')) {
        has_exponent = true;
        ++i;
        if (i < text.size() && (text[i] == '+' || text[i] == '-')) {
            ++i;
        }
        const std::size_t exponent_start = i;
        while (i < text.size() && is_digit(text[i])) {
            ++i;
        }
        if (i == exponent_start) {
            return std::nullopt;
        }
    }
    if (i != text.size()) {
        return std::nullopt;
    }
    if (FLT_EVAL_METHOD == 0 && !has_exponent && digits <= kExactDigits) {
        const double value = static_cast<double>(mantissa) / kPowersOfTen[fraction_digits];
        return negative ? -value : value;
    }
    if (separator_at == std::string_view::npos || separator == '.') {
        return convert_checked(text);
    }
    std::string normal(text);
    normal[separator_at] = '.';
    return convert_checked(normal);
}

}  // namespace

std::optional<double> parse_number_strict(std::string_view text, const NumberNotation& notation) {
    return read_decimal(text, notation.decimal_separator, /*allow_exponent=*/true);
}

double read_number_strict(std::string_view text, const NumberNotation& notation) {
    if (auto value = parse_number_strict(text, notation)) {
        return *value;
    }
    throw Failure::because(FailureKind::TypeMismatch,
                           quoted_for_message(text) + " is not a number");
}

double read_number_lenient(std::string_view text) {
    auto skippable = [](char c) { return c == ' ' || c == '\t' || c == '\n'; };
    std::size_t i = 0;
    auto skip = [&] {
        while (i < text.size() && skippable(text[i])) {
            ++i;
        }
    };
    std::string normal;
    skip();
    if (i < text.size() && (text[i] == '+' || text[i] == '-')) {
        normal.push_back(text[i++]);
    }
    std::size_t digits = 0;
    bool seen_point = false;
    for (;;) {
        skip();
        if (i >= text.size()) {
            break;
        }
        char c = text[i];
        if (is_digit(c)) {
            normal.push_back(c);
            ++digits;
            ++i;
        } else if (c == '.' && !seen_point) {
            normal.push_back('.');
            seen_point = true;
            ++i;
        } else {
            break;
        }
    }
    if (digits == 0) {
        return 0.0;
    }
    // An exponent counts only when at least one digit follows it.
    skip();
    if (i < text.size() && (text[i] == 'e' || text[i] == 'E')) {
        std::string exponent = "e";
        std::size_t j = i + 1;
        while (j < text.size() && skippable(text[j])) {
            ++j;
        }
        if (j < text.size() && (text[j] == '+' || text[j] == '-')) {
            exponent.push_back(text[j++]);
        }
        std::size_t exponent_digits = 0;
        for (;;) {
            while (j < text.size() && skippable(text[j])) {
                ++j;
            }
            if (j >= text.size() || !is_digit(text[j])) {
                break;
            }
            exponent.push_back(text[j++]);
            ++exponent_digits;
        }
        if (exponent_digits > 0) {
            normal += exponent;
        }
    }
    if (auto value = convert_checked(normal)) {
        return *value;
    }
    return normal.front() == '-' ? -HUGE_VAL : HUGE_VAL;
}

std::optional<double> parse_plain_decimal(std::string_view text) {
    return read_decimal(text, '.', /*allow_exponent=*/false);
}

}  // namespace speedvane
