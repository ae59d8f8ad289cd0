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

// Converts text whose separator at separator_at is not the period, in a copy that has the
// period there. Out of line, so that the string it makes weighs on no call of the common
// case (the scan of a short number kept fewer registers without it).
[[gnu::noinline]] std::optional<double> convert_with_period(std::string_view text,
                                                            std::size_t separator_at) {
    std::string normal(text);
    normal[separator_at] = '.';
    return convert_checked(normal);
}

// Reads text when it is one decimal number with blanks around it: optional sign, digits with
// an optional fraction after the separator, and, where allowed, an exponent. One pass over the
// text reads the digits into an integer as it checks them; only a number the integer cannot
// give exactly, or one with a separator other than the period, is handed on to from_chars
// (which knows the period only, so that case needs a copy).
//
// Coordinates and speeds have few digits: with at most 15 digits and no exponent the digits
// form an integer below 2^53 and the power of ten is exact, so one division gives the
// correctly rounded value, the same double from_chars gives, at a fraction of the cost.
std::optional<double> read_decimal(std::string_view text, char separator, bool allow_exponent) {
    static constexpr double kPowersOfTen[] = {1e0, 1e1, 1e2,  1e3,  1e4,  1e5,  1e6,  1e7,
                                              1e8, 1e9, 1e10, 1e11, 1e12, 1e13, 1e14, 1e15};
    constexpr std::size_t kExactDigits = 15;
    const char* at = text.data();
    const char* const end = at + text.size();
    while (at != end && is_blank(*at)) {
        ++at;
    }
    const char* const number = at;  // the sign, when there is one
    bool negative = false;
    if (at != end && (*at == '+' || *at == '-')) {
        negative = *at == '-';
        ++at;
    }
    // The digits as one integer; it wraps around past 19 digits, but is used only up to 15.
    std::uint64_t mantissa = 0;
    auto take_digits = [&mantissa, end](const char* from) {
        for (; from != end; ++from) {
            const unsigned digit = static_cast<unsigned char>(*from) - unsigned{'0'};
            if (digit > 9) {
                break;
            }
            mantissa = mantissa * 10 + digit;
        }
        return from;
    };
    const char* const whole = at;
    at = take_digits(at);
    std::size_t digits = static_cast<std::size_t>(at - whole);
    const char* separator_at = nullptr;
    std::size_t fraction_digits = 0;
    if (at != end && *at == separator) {
        separator_at = at++;
        const char* const fraction = at;
        at = take_digits(at);
        fraction_digits = static_cast<std::size_t>(at - fraction);
        digits += fraction_digits;
    }
    if (digits == 0) {
        return std::nullopt;
    }
    bool has_exponent = false;
    if (allow_exponent && at != end && (*at == 'e' || *at == 'E')) {
        has_exponent = true;
        ++at;
        if (at != end && (*at == '+' || *at == '-')) {
            ++at;
        }
        const char* const exponent = at;
        while (at != end && is_digit(*at)) {
            ++at;
        }
        if (at == exponent) {
            return std::nullopt;
        }
    }
    const char* const number_end = at;
    while (at != end && is_blank(*at)) {
        ++at;
    }
    if (at != end) {
        return std::nullopt;
    }
    if (FLT_EVAL_METHOD == 0 && !has_exponent && digits <= kExactDigits) {
        const double value = static_cast<double>(mantissa) / kPowersOfTen[fraction_digits];
        return negative ? -value : value;
    }
    const std::string_view trimmed(number, static_cast<std::size_t>(number_end - number));
    if (separator_at == nullptr || separator == '.') {
        return convert_checked(trimmed);
    }
    return convert_with_period(trimmed, static_cast<std::size_t>(separator_at - number));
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
