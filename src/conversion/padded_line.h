#pragma once

#include <cassert>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <string>
#include <string_view>

#include "conversion/text_line_reader.h"

namespace speedvane {

// How many bytes after a line of a point list can always be read. The hot path reads whole
// blocks where a line or a field may end sooner: the line scan and the coordinate check one
// 16-byte load, a short field's copy into the GPX file one 16-byte move, the speed tag's memo
// one 8-byte load. The bytes beyond the text are read but never used.
inline constexpr std::size_t kLinePadding = 16;

// A view of text (a line, or a field cut from one) that is followed by at least kLinePadding
// readable bytes: a padded string view. Only this type is accepted where a load may run past
// the text, and only the places below make one: the reader that keeps the padding after its
// data, a rebuilt line that appends it, and a padded literal.
class PaddedLine {
  public:
    // The empty view points into kEmpty, so that even it is followed by the padding.
    PaddedLine() : m_text(kEmpty, 0) {}  // NOLINT(bugprone-string-constructor): empty on purpose

    std::string_view text() const { return m_text; }
    const char* data() const { return m_text.data(); }
    std::size_t size() const { return m_text.size(); }
    bool empty() const { return m_text.empty(); }
    char operator[](std::size_t at) const { return m_text[at]; }

    // Whether the text is the short literal: the sizes compared, then the bytes in one load.
    // Inline on purpose: in the large function that handles a line the compiler stops inlining
    // the library's comparison of two views, and its call cost more than the comparison.
    template <std::size_t N>
    [[gnu::always_inline]] bool is(const char (&literal)[N]) const {
        return m_text.size() == N - 1 && std::memcmp(m_text.data(), literal, N - 1) == 0;
    }

    // A part of the text keeps the padding: what follows it is the rest of the text. The
    // positions lie within the text (start <= end <= size()); unchecked in the optimised build,
    // as the library's checked substr was a call for every field of every line.
    PaddedLine part(std::size_t start, std::size_t end) const {
        assert(start <= end && end <= m_text.size());
        return PaddedLine(std::string_view(m_text.data() + start, end - start));
    }
    PaddedLine from(std::size_t start) const {
        assert(start <= m_text.size());
        return PaddedLine(std::string_view(m_text.data() + start, m_text.size() - start));
    }

  private:
    friend class PaddedLineReader;
    friend class RebuiltLine;
    template <std::size_t>
    friend class PaddedLiteral;

    static constexpr char kEmpty[kLinePadding] = {};
    explicit PaddedLine(std::string_view text) : m_text(text) {}

    std::string_view m_text;
};

// Text known when the program is built, stored with its padding.
template <std::size_t N>
class PaddedLiteral {
  public:
    constexpr PaddedLiteral(const char (&text)[N]) {
        for (std::size_t i = 0; i + 1 < N; ++i) {
            m_bytes[i] = text[i];
        }
    }
    PaddedLine line() const { return PaddedLine(std::string_view(m_bytes, N - 1)); }

  private:
    char m_bytes[N - 1 + kLinePadding] = {};
};

// A line rebuilt in memory (decoded to UTF-8, or without its double quotes), padded.
class RebuiltLine {
  public:
    // Empty text to build the line in; line() seals it.
    std::string& start() {
        m_text.clear();
        return m_text;
    }
    PaddedLine line() {
        const std::size_t size = m_text.size();
        m_text.append(kLinePadding, '\0');
        return PaddedLine(std::string_view(m_text.data(), size));
    }

  private:
    std::string m_text;
};

// The lines of a point list file, each padded: the line reader keeps kLinePadding readable
// bytes after its data (the line end, the lines after it, or unused room).
class PaddedLineReader {
  public:
    PaddedLineReader() : m_reader(kLinePadding) {}

    bool open(const std::filesystem::path& path, int& error_number) {
        return m_reader.open(path, error_number);
    }
    // Reads the file open at descriptor from its start (see TextLineReader).
    bool open(platform::NativeFile descriptor, int& error_number) {
        return m_reader.open(descriptor, error_number);
    }
    // The next line without its line end, valid until the next call; false at the file's end.
    bool next_line(PaddedLine& line) {
        std::string_view text;
        if (!m_reader.next_line(text)) {
            return false;
        }
        line = PaddedLine(text);
        return true;
    }
    std::uint64_t bytes_consumed() const { return m_reader.bytes_consumed(); }
    std::uint64_t file_size() const { return m_reader.file_size(); }
    void close() { m_reader.close(); }

  private:
    TextLineReader m_reader;
};

}  // namespace speedvane
