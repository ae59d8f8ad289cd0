// The strict, lenient and plain decimal readings, and the coordinate check, on any text: no fault,
// and the readings agree where their rules overlap. A plain decimal is also a strict number with
// the same value; a strict number in the period notation reads the same leniently; the comma
// notation reads a text as the period notation reads it with its commas turned into periods.
#include <cmath>
#include <cstdint>
#include <cstring>
#include <optional>
#include <string>
#include <string_view>

#include "common/failure.h"
#include "common/number_reading.h"
#include "conversion/decimal_magnitude.h"
#include "fuzz_support.h"

namespace {

bool same_double(double a, double b) {
    return std::memcmp(&a, &b, sizeof a) == 0;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace speedvane;
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    const NumberNotation period = NumberNotation::period();
    const NumberNotation comma = NumberNotation::comma();

    const std::optional<double> strict = parse_number_strict(text, period);
    const std::optional<double> plain = parse_plain_decimal(text);
    const double lenient = read_number_lenient(text);

    FUZZ_CHECK(!std::isnan(lenient), "the lenient reading never gives NaN");
    if (strict) {
        FUZZ_CHECK(std::isfinite(*strict), "a strict reading is finite");
        FUZZ_CHECK(same_double(lenient, *strict), "lenient and strict readings differ");
    }
    if (plain) {
        FUZZ_CHECK(strict.has_value(), "a plain decimal is no strict number");
        FUZZ_CHECK(same_double(*plain, *strict), "plain and strict readings differ");
    }

    // The coordinate check reads the plain decimal grammar (also where the value is out of a
    // double's range), and away from the limit it agrees with the value.
    const DecimalMagnitude magnitude = compare_decimal_magnitude(text, 90);
    FUZZ_CHECK(magnitude.valid || !plain, "a plain decimal failed the coordinate check");
    if (plain && std::fabs(*plain) < 89.999) {
        FUZZ_CHECK(magnitude.against_limit < 0, "a value below the limit compared as not below");
    }
    if (plain && std::fabs(*plain) > 90.001) {
        FUZZ_CHECK(magnitude.against_limit > 0, "a value above the limit compared as not above");
    }
    if (text.find('.') == std::string_view::npos) {
        std::string with_periods(text);
        for (char& c : with_periods) {
            if (c == ',') {
                c = '.';
            }
        }
        const std::optional<double> in_comma = parse_number_strict(text, comma);
        const std::optional<double> in_period = parse_number_strict(with_periods, period);
        FUZZ_CHECK(in_comma.has_value() == in_period.has_value(), "notations disagree");
        if (in_comma) {
            FUZZ_CHECK(same_double(*in_comma, *in_period), "notations give other values");
        }
    }

    bool threw = false;
    try {
        const double value = read_number_strict(text, period);
        FUZZ_CHECK(strict && same_double(value, *strict), "read_number_strict differs");
    } catch (const Failure& failure) {
        threw = true;
        FUZZ_CHECK(failure.kind() == FailureKind::TypeMismatch, "wrong failure kind");
        FUZZ_CHECK(failure.description().size() < 200, "a message that grows with the input");
    }
    FUZZ_CHECK(threw == !strict.has_value(), "read_number_strict fails exactly on non-numbers");
    return 0;
}
