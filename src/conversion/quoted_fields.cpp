#include "conversion/quoted_fields.h"

#include <algorithm>

#include "common/blank_text.h"

namespace speedvane {
namespace {

// Whether the quote at quote closes a field: nothing but blanks follow it up to a comma or
// the line's end.
bool closes_field(const char* quote, const char* end) {
    const char* after = quote + 1;
    while (after != end && is_blank(*after)) {
        ++after;
    }
    return after == end || *after == ',';
}

}  // namespace

QuotedLine QuotedLineSplitter::split(std::string_view line) {
    // The rebuilt line is no longer than the line: its room is made once, and each byte is
    // copied by one pass over the line.
    std::string& room = m_text.start();
    room.resize(line.size());
    char* const text = room.data();
    char* out = text;
    const char* in = line.data();
    const char* const end = in + line.size();
    QuotedLine rebuilt;
    for (;;) {
        const char* open = in;
        while (open != end && is_blank(*open)) {
            ++open;
        }
        if (open != end && *open == '"') {
            // Copied up to the quote that closes it; without one, the field is read again as
            // an unquoted one.
            char* const field = out;
            out = std::copy(in, open, out);
            const char* at = open + 1;
            for (; at != end; ++at) {
                if (*at != '"') {
                    *out++ = *at;
                } else if (at + 1 != end && at[1] == '"') {
                    *out++ = '"';  // a doubled quote is one quote of the text
                    ++at;
                } else if (closes_field(at, end)) {
                    break;
                }
            }
            if (at != end) {
                in = at + 1;  // the blanks after the closing quote follow as unquoted text
            } else {
                out = field;
            }
        }
        for (; in != end && *in != ','; ++in) {
            if (*in != '"') {
                *out++ = *in;
            }
        }
        if (in == end || rebuilt.separator_count == rebuilt.separators.size()) {
            break;
        }
        rebuilt.separators[rebuilt.separator_count++] = static_cast<std::size_t>(out - text);
        *out++ = ',';
        ++in;
    }
    room.resize(static_cast<std::size_t>(out - text));
    rebuilt.text = m_text.line();
    return rebuilt;
}

}  // namespace speedvane
