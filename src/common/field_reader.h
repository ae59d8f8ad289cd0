#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace speedvane {

// Reads a text as a sequence of fields, as the unit files and the settings file are read.
//
// Rules:
// - A field ends at a comma or at a line end (CR LF, a lone LF or a lone CR); the comma or
//   line end that ends it is consumed with it. An empty line is one empty field.
// - Blanks (spaces, tabs) before a field are skipped; an unquoted field loses its trailing
//   blanks too. A double quote inside an unquoted field is an ordinary character.
// - A field whose first character (after blanks) is a double quote runs to the next double
//   quote, commas and line ends included; the quotes are not part of its text. Without a
//   closing quote it runs to the end of the text. Text after the closing quote, up to the comma
//   or line end, is appended to the field like unquoted text (trailing blanks dropped).
// - The text is at its end when no characters remain, so a text whose last line ends with a
//   line end is at its end right after its last field.
class FieldReader {
  public:
    explicit FieldReader(std::string_view text) : m_text(text) {}

    bool at_end() const { return m_pos >= m_text.size(); }

    // The next field. Throws a ReadPastEnd Failure when the text is at its end.
    std::string read_field();

    // The 1-based line on which the next field starts.
    std::size_t line() const { return m_line; }

  private:
    enum class State { BeforeField, Unquoted, Quoted };

    // Consumes a line end at m_pos, if there is one; true when one was consumed.
    bool consume_line_end();

    std::string_view m_text;
    std::size_t m_pos = 0;
    std::size_t m_line = 1;
};

}  // namespace speedvane
