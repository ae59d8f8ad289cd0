#pragma once

#include <cstddef>
#include <cstdio>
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
//
// A reader of a file holds one block of it and the field being read, never the whole file,
// so that the memory a unit file takes is what its table holds.
class FieldReader {
  public:
    explicit FieldReader(std::string_view text) : m_text(text) {}
    // Reads the open file from where it stands, block_size bytes at a time. A failed read
    // throws a ReadError Failure naming display_name.
    FieldReader(std::FILE* file, std::string display_name, std::size_t block_size = 1 << 16);

    bool at_end() { return !available(0); }

    // The next field. Throws a ReadPastEnd Failure when the text is at its end.
    std::string read_field();

    // Passes over text where the reader stands at it (a byte order mark before the first
    // field); true when it did.
    bool skip(std::string_view text);

    // The 1-based line on which the next field starts.
    std::size_t line() const { return m_line; }

  private:
    enum class State { BeforeField, Unquoted, Quoted };

    // Consumes a line end at m_pos, if there is one; true when one was consumed.
    bool consume_line_end();
    // Whether the character ahead places after m_pos is there, reading more of a file first.
    bool available(std::size_t ahead) {
        return m_pos + ahead < m_text.size() || (m_file != nullptr && read_more(ahead));
    }
    bool read_more(std::size_t ahead);

    std::string_view m_text;  // the text, or what is held of the file
    std::size_t m_pos = 0;
    std::size_t m_line = 1;
    std::FILE* m_file = nullptr;  // none: the whole text is m_text
    std::string m_display_name;
    std::string m_buffer;
    std::size_t m_block_size = 0;
};

}  // namespace speedvane
