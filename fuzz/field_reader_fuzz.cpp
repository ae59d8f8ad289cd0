// The field reader against a plain second reading of its documented rules: the same fields
// in the same order, the same line numbers, every call consuming input, and a read past the
// end failing with ReadPastEnd; and the same read from a file a few bytes at a time.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>
#include <string_view>
#include <vector>

#include "common/failure.h"
#include "common/field_reader.h"
#include "fuzz_support.h"

namespace {

bool is_blank(char c) {
    return c == ' ' || c == '\t';
}
bool is_line_end(char c) {
    return c == '\r' || c == '\n';
}

struct ReferenceField {
    std::string text;
    std::size_t line_after;  // the line on which the next field starts
};

std::string drop_trailing_blanks(std::string text) {
    while (!text.empty() && is_blank(text.back())) {
        text.pop_back();
    }
    return text;
}

// line_ends[i]: line ends in text[0, i), where CR LF, a lone CR and a lone LF count once.
std::vector<std::size_t> line_ends_before(std::string_view text) {
    std::vector<std::size_t> line_ends(text.size() + 1, 0);
    for (std::size_t i = 0; i < text.size(); ++i) {
        const bool ends =
            text[i] == '\n' || (text[i] == '\r' && !(i + 1 < text.size() && text[i + 1] == '\n'));
        line_ends[i + 1] = line_ends[i] + (ends ? 1 : 0);
    }
    return line_ends;
}

std::vector<ReferenceField> reference_fields(std::string_view text) {
    const std::vector<std::size_t> line_ends = line_ends_before(text);
    std::vector<ReferenceField> fields;
    std::size_t pos = 0;
    while (pos < text.size()) {
        std::string field;
        while (pos < text.size() && is_blank(text[pos])) {
            ++pos;
        }
        bool unterminated_quote = false;
        if (pos < text.size() && text[pos] == '"') {
            std::size_t close = text.find('"', pos + 1);
            if (close == std::string_view::npos) {
                field = std::string(text.substr(pos + 1));
                pos = text.size();
                unterminated_quote = true;
            } else {
                field = std::string(text.substr(pos + 1, close - pos - 1));
                pos = close + 1;
            }
        }
        if (!unterminated_quote) {
            std::size_t stop = pos;
            while (stop < text.size() && text[stop] != ',' && !is_line_end(text[stop])) {
                ++stop;
            }
            field += drop_trailing_blanks(std::string(text.substr(pos, stop - pos)));
            pos = stop;
            if (pos < text.size()) {
                if (text[pos] == '\r' && pos + 1 < text.size() && text[pos + 1] == '\n') {
                    ++pos;
                }
                ++pos;
            }
        }
        fields.push_back({std::move(field), 1 + line_ends[pos]});
    }
    return fields;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    const std::vector<ReferenceField> expected = reference_fields(text);

    speedvane::FieldReader reader(text);
    FUZZ_CHECK(reader.line() == 1, "a new reader starts on line 1");
    std::size_t index = 0;
    while (!reader.at_end()) {
        FUZZ_CHECK(index < expected.size(), "more fields than the rules give");
        const std::string field = reader.read_field();
        FUZZ_CHECK(field == expected[index].text, "field " + std::to_string(index + 1));
        FUZZ_CHECK(reader.line() == expected[index].line_after,
                   "line after field " + std::to_string(index + 1));
        ++index;
    }
    FUZZ_CHECK(index == expected.size(), "fewer fields than the rules give");
    bool failed = false;
    try {
        reader.read_field();
    } catch (const speedvane::Failure& failure) {
        failed = failure.kind() == speedvane::FailureKind::ReadPastEnd;
    }
    FUZZ_CHECK(failed, "a read past the end fails with ReadPastEnd");

    // The same text read from a file in small blocks, as unit files are read.
    if (size > 0) {
        std::FILE* file = fmemopen(const_cast<std::uint8_t*>(data), size, "rb");
        FUZZ_CHECK(file != nullptr, "the text opens as a file");
        speedvane::FieldReader streamed(file, "fuzz", 1 + size % 7);
        std::size_t at = 0;
        while (!streamed.at_end()) {
            FUZZ_CHECK(at < expected.size(), "more fields from the file than the rules give");
            FUZZ_CHECK(streamed.read_field() == expected[at].text,
                       "field " + std::to_string(at + 1) + " from the file");
            FUZZ_CHECK(streamed.line() == expected[at].line_after,
                       "line after field " + std::to_string(at + 1) + " from the file");
            ++at;
        }
        FUZZ_CHECK(at == expected.size(), "fewer fields from the file than the rules give");
        std::fclose(file);
    }
    return 0;
}
