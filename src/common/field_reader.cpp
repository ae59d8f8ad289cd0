#include "common/field_reader.h"

#include "common/failure.h"

namespace speedvane {
namespace {
bool is_blank(char c) {
    return c == ' ' || c == '\t';
}
bool is_line_end(char c) {
    return c == '\r' || c == '\n';
}
}  // namespace

bool FieldReader::consume_line_end() {
    if (m_pos >= m_text.size() || !is_line_end(m_text[m_pos])) {
        return false;
    }
    if (m_text[m_pos] == '\r' && m_pos + 1 < m_text.size() && m_text[m_pos + 1] == '\n') {
        ++m_pos;
    }
    ++m_pos;
    ++m_line;
    return true;
}

std::string FieldReader::read_field() {
    if (at_end()) {
        throw Failure(FailureKind::ReadPastEnd,
                      "Input past end of file in line " + std::to_string(m_line));
    }
    std::string field;
    std::size_t unquoted_kept = 0;  // length of an unquoted field without trailing blanks
    State state = State::BeforeField;
    while (m_pos < m_text.size()) {
        char c = m_text[m_pos];
        switch (state) {
            case State::BeforeField:
                if (is_blank(c)) {
                    ++m_pos;
                } else if (c == '"') {
                    ++m_pos;
                    state = State::Quoted;
                } else {
                    state = State::Unquoted;
                }
                continue;
            case State::Unquoted:
                if (c == ',' || is_line_end(c)) {
                    field.resize(unquoted_kept);
                    if (c == ',') {
                        ++m_pos;
                    } else {
                        consume_line_end();
                    }
                    return field;
                }
                field.push_back(c);
                if (!is_blank(c)) {
                    unquoted_kept = field.size();
                }
                ++m_pos;
                continue;
            case State::Quoted:
                if (c == '"') {
                    // What follows the closing quote is read like unquoted text.
                    state = State::Unquoted;
                    unquoted_kept = field.size();
                } else {
                    if (c == '\n' ||
                        (c == '\r' && !(m_pos + 1 < m_text.size() && m_text[m_pos + 1] == '\n'))) {
                        ++m_line;
                    }
                    field.push_back(c);
                }
                ++m_pos;
                continue;
        }
    }
    if (state == State::Unquoted) {
        field.resize(unquoted_kept);
    }
    return field;
}

}  // namespace speedvane
