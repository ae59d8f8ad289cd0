/*
 * Applies the header's ASCII case helpers byte by byte, to copies where a text is returned, so
 * length never changes.
 */
#include "common/text_case.h"

namespace speedvane {

std::string lower_case(std::string_view text) {
    std::string out(text);
    for (char& c : out) {
        c = ascii_lower(c);
    }
    return out;
}

bool equal_ignoring_case(std::string_view a, std::string_view b) {
    // Also keeps b[i] in range below.
    if (a.size() != b.size()) {
        return false;
    }
    for (std::size_t i = 0; i < a.size(); ++i) {
        if (ascii_lower(a[i]) != ascii_lower(b[i])) {
            return false;
        }
    }
    return true;
}

std::string upper_case(std::string_view text) {
    std::string out(text);
    for (char& c : out) {
        c = ascii_upper(c);
    }
    return out;
}

std::string proper_case(std::string_view text) {
    auto is_separator = [](char c) {
        return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r' ||
               c == '\0';
    };
    std::string out(text);
    bool word_start = true;
    for (char& c : out) {
        c = word_start ? ascii_upper(c) : ascii_lower(c);
        // Decides the case of the next character: in "a bC" the space makes b upper case, and B
        // then makes C lower case, giving "A Bc".
        word_start = is_separator(c);
    }
    return out;
}

}  // namespace speedvane
