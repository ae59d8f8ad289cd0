#include "conversion/quoted_fields.h"

namespace speedvane {
namespace {

constexpr std::string_view kBlanks = " \t";
constexpr std::size_t kNone = std::string_view::npos;

// The quote that closes a field opened by the quote at open: the first later quote followed
// by nothing but blanks up to a comma or the line's end; kNone when the line has none.
std::size_t closing_quote(std::string_view line, std::size_t open) {
    for (std::size_t quote = line.find('"', open + 1); quote != kNone;
         quote = line.find('"', quote + 1)) {
        const std::size_t after = line.find_first_not_of(kBlanks, quote + 1);
        if (after == kNone || line[after] == ',') {
            return quote;
        }
    }
    return kNone;
}

void append_without_quotes(std::string& out, std::string_view text) {
    for (std::size_t start = 0; start < text.size();) {
        std::size_t quote = text.find('"', start);
        if (quote == kNone) {
            quote = text.size();
        }
        out.append(text, start, quote - start);
        start = quote + 1;
    }
}

}  // namespace

QuotedLineFields QuotedLineSplitter::split(std::string_view line) {
    m_text.clear();
    std::array<std::size_t, 4> starts{};
    std::array<std::size_t, 4> sizes{};
    std::size_t count = 0;
    std::size_t start = 0;  // where the field begins in line
    for (;;) {
        const std::size_t begin = m_text.size();
        std::size_t end = kNone;  // the comma that ends the field, or the line's end
        const std::size_t open = line.find_first_not_of(kBlanks, start);
        const std::size_t close =
            open != kNone && line[open] == '"' ? closing_quote(line, open) : kNone;
        if (close != kNone) {
            end = line.find(',', close + 1);
            if (end == kNone) {
                end = line.size();
            }
            m_text.append(line, start, open - start);
            append_without_quotes(m_text, line.substr(open + 1, close - open - 1));
            m_text.append(line, close + 1, end - close - 1);
        } else {
            end = line.find(',', start);
            if (end == kNone) {
                end = line.size();
            }
            append_without_quotes(m_text, line.substr(start, end - start));
        }
        starts[count] = begin;
        sizes[count] = m_text.size() - begin;
        ++count;
        m_text.append(kReadableAfterField, '\0');
        if (end == line.size() || count == starts.size()) {
            break;
        }
        start = end + 1;
    }
    QuotedLineFields fields;
    fields.count = count;
    for (std::size_t i = 0; i < count; ++i) {
        fields.field[i] = std::string_view(m_text).substr(starts[i], sizes[i]);
    }
    return fields;
}

}  // namespace speedvane
