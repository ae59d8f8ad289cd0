#pragma once

#include <string_view>

namespace speedvane {

// The character classes the readers of text share: ASCII digits, and the blanks (space and
// tab) that a number may stand between and that the field readers (common/field_reader.h,
// conversion/quoted_fields.h) pass over around a field or a quote.
constexpr bool is_digit(char c) {
    return c >= '0' && c <= '9';
}
constexpr bool is_blank(char c) {
    return c == ' ' || c == '\t';
}

constexpr std::string_view trim_blanks(std::string_view text) {
    while (!text.empty() && is_blank(text.front())) {
        text.remove_prefix(1);
    }
    while (!text.empty() && is_blank(text.back())) {
        text.remove_suffix(1);
    }
    return text;
}

}  // namespace speedvane
