/*
 * Splits text into fields with a three-state scan over m_text, which views either the caller's
 * whole text or the part of a file held in m_buffer. Characters are looked at only after
 * available() has confirmed them, and it calls read_more() when the held part is too short. That
 * call can move m_pos and repoint m_text, so an index or view taken before it must not be used
 * after it.
 */
#include "common/field_reader.h"

#include <cerrno>

#include "common/blank_text.h"
#include "common/failure.h"

namespace speedvane {
namespace {
bool is_line_end(char c) {
    return c == '\r' || c == '\n';
}
}  // namespace

FieldReader::FieldReader(std::FILE* file, std::string display_name, std::size_t block_size)
    : m_file(file), m_display_name(std::move(display_name)), m_block_size(block_size) {}

bool FieldReader::read_more(std::size_t ahead) {
    // What was read of the field is in the field already: only the bytes from m_pos are kept.
    m_buffer.erase(0, m_pos);
    m_pos = 0;
    // Loops because one read may still leave too little. With only a CR held and ahead 1, 1 >= 1
    // asks for another block, so a CR LF split between blocks is still seen whole.
    while (ahead >= m_buffer.size()) {
        const std::size_t held = m_buffer.size();
        m_buffer.resize(held + m_block_size);
        // Cleared so that an older error is not reported; if the read sets none, EIO stands in.
        errno = 0;
        const std::size_t got = std::fread(m_buffer.data() + held, 1, m_block_size, m_file);
        m_buffer.resize(held + got);
        if (got == 0) {
            if (std::ferror(m_file)) {
                throw Failure::because(FailureKind::ReadError,
                                       "cannot read '" + m_display_name +
                                           "': " + system_error_text(errno != 0 ? errno : EIO));
            }
            break;
        }
    }
    // The resizes may have moved the buffer's storage, so the view is taken anew, also when the
    // file has ended.
    m_text = m_buffer;
    return ahead < m_text.size();
}

bool FieldReader::skip(std::string_view text) {
    // The empty test comes first, since size() - 1 would wrap around for an empty text.
    if (text.empty() || !available(text.size() - 1) || m_text.substr(m_pos, text.size()) != text) {
        return false;
    }
    m_pos += text.size();
    return true;
}

bool FieldReader::consume_line_end() {
    if (!available(0) || !is_line_end(m_text[m_pos])) {
        return false;
    }
    // CR LF is passed over as a pair, so it counts as one line.
    if (m_text[m_pos] == '\r' && available(1) && m_text[m_pos + 1] == '\n') {
        ++m_pos;
    }
    ++m_pos;
    ++m_line;
    return true;
}

std::string FieldReader::read_field() {
    if (at_end()) {
        throw Failure(FailureKind::ReadPastEnd,
                      std::string(failure_kind_name(FailureKind::ReadPastEnd)) + " in line " +
                          std::to_string(m_line));
    }
    std::string field;
    std::size_t unquoted_kept = 0;  // length of an unquoted field without trailing blanks
    State state = State::BeforeField;
    while (available(0)) {
        char c = m_text[m_pos];
        switch (state) {
            case State::BeforeField:
                if (is_blank(c)) {
                    ++m_pos;
                } else if (c == '"') {
                    ++m_pos;
                    state = State::Quoted;
                } else {
                    // The character is not consumed here: the next round reads it as unquoted, so
                    // a comma or line end at once gives an empty field.
                    state = State::Unquoted;
                }
                continue;
            case State::Unquoted:
                if (c == ',' || is_line_end(c)) {
                    // For "ab  ," the field holds 4 characters and unquoted_kept is 2, so "ab" is
                    // left.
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
                    // Blanks from inside the quotes count as kept; only those after the closing
                    // quote can be dropped.
                    unquoted_kept = field.size();
                } else {
                    // The CR of a CR LF is not counted, as its LF will be on the next round.
                    if (c == '\n' || (c == '\r' && !(available(1) && m_text[m_pos + 1] == '\n'))) {
                        ++m_line;
                    }
                    field.push_back(c);
                }
                ++m_pos;
                continue;
        }
    }
    // The text ended without a comma or line end. A field whose quote never closed keeps its
    // trailing blanks.
    if (state == State::Unquoted) {
        field.resize(unquoted_kept);
    }
    return field;
}

}  // namespace speedvane
