#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "platform/file_descriptor.h"

namespace speedvane {

// Streams an 8-bit text file one line at a time, holding only the current line (and one read
// block) in memory. A line ends at CR LF, at a lone LF or at a lone CR: lists saved by other
// systems (LF only, or old CR only) read as the same lines as CR LF lists. The last line may
// lack its line end; a file ending in a line end has no empty line after it.
class TextLineReader {
  public:
    // readable_after_line: how many bytes after every line the caller may read (see
    // next_line); they come from the line end, the lines after it, or unused room.
    explicit TextLineReader(std::size_t readable_after_line = 0)
        : m_readable_after_line(readable_after_line) {}
    TextLineReader(const TextLineReader&) = delete;
    TextLineReader& operator=(const TextLineReader&) = delete;

    // Opens the file; on failure returns false and sets error_number to the errno value.
    bool open(const std::filesystem::path& path, int& error_number);
    // Reads the file open at descriptor from its start, through a descriptor of its own: the
    // caller keeps and closes the one it passed.
    bool open(platform::NativeFile descriptor, int& error_number);
    ~TextLineReader();

    // The next line without its line end, valid until the next call. False at the end of the
    // file. Throws a ReadError Failure when the file cannot be read any further. The bytes
    // promised at construction after the line can be read as well.
    bool next_line(std::string_view& line);
    std::size_t readable_after_line() const { return m_readable_after_line; }

    // Bytes of the file consumed so far, line ends included, and the file's size at opening.
    std::uint64_t bytes_consumed() const { return m_consumed; }
    std::uint64_t file_size() const { return m_size; }

    void close();

  private:
    bool fill();  // reads more; false at the end of the file
    // The room for the file's bytes: the buffer without its last readable_after_line bytes.
    std::size_t room() const { return m_buffer.size() - m_readable_after_line; }

    std::size_t m_readable_after_line;
    platform::FileDescriptor m_file;
    std::vector<char> m_buffer;
    std::size_t m_begin = 0;  // first unconsumed byte in m_buffer
    std::size_t m_end = 0;    // one past the last valid byte in m_buffer
    bool m_eof = false;
    std::uint64_t m_consumed = 0;
    std::uint64_t m_size = 0;
};

}  // namespace speedvane
