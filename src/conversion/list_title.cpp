/*
 * Finds a speed and a contradicting unit name in a file title by text search alone; the two
 * lookups share no state and need no order.
 */
#include "conversion/list_title.h"

#include <array>

#include "common/text_case.h"

namespace speedvane {
namespace {

bool is_ascii_letter(char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}

bool is_digit(char c) {
    return c >= '0' && c <= '9';
}

// Whether word occurs in the lower-cased title with no letter on either side.
bool holds_word(std::string_view title, std::string_view word) {
    // A rejected hit moves the search on by one character, so in "triumph-mph.csv" the "mph" after
    // 'u' fails and the one after '-' still counts.
    for (std::size_t at = title.find(word); at != std::string_view::npos;
         at = title.find(word, at + 1)) {
        const std::size_t end = at + word.size();
        if ((at == 0 || !is_ascii_letter(title[at - 1])) &&
            (end == title.size() || !is_ascii_letter(title[end]))) {
            return true;
        }
    }
    return false;
}

}  // namespace

std::optional<std::string> speed_in_title(std::string_view ftitle) {
    std::string_view stem = ftitle;
    if (const std::size_t dot = stem.rfind('.'); dot != std::string_view::npos && dot > 0) {
        stem = stem.substr(0, dot);
    }
    const std::size_t at = stem.rfind('@');
    // With nothing after the '@' there is no speed, so a returned text has at least one digit.
    if (at == std::string_view::npos || at + 1 == stem.size()) {
        return std::nullopt;
    }
    const std::string_view speed = stem.substr(at + 1);
    for (char c : speed) {
        if (!is_digit(c)) {
            return std::nullopt;
        }
    }
    return std::string(speed);
}

std::optional<std::string> other_units_in_title(std::string_view ftitle, bool miles_per_hour) {
    static constexpr std::array<std::string_view, 3> kKilometresPerHour = {"kph", "kmh", "km/h"};
    // The words searched for are lower case, so the title must be too.
    const std::string title = lower_case(ftitle);
    if (!miles_per_hour) {
        return holds_word(title, "mph") ? std::optional<std::string>("mph") : std::nullopt;
    }
    for (std::string_view word : kKilometresPerHour) {
        if (holds_word(title, word)) {
            return std::string(word);
        }
    }
    return std::nullopt;
}

}  // namespace speedvane
