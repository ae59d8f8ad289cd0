/*
 * Reads blocks into one buffer and hands out views of the lines in it. next_line() searches the
 * bytes between m_begin and m_end for a line end and calls fill() when it finds none; fill() moves
 * the unconsumed bytes to the front and reads more behind them. A fill() may therefore move or
 * reallocate the bytes, which ends the life of earlier views and offsets. An open() must have
 * succeeded before next_line() is called.
 */
#include "common/text_line_reader.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <system_error>

#include "common/byte_scan.h"
#include "common/failure.h"

namespace speedvane {
namespace {
constexpr std::size_t kBlockSize = 1 << 20;
}

bool TextLineReader::open(const std::filesystem::path& path, int& error_number) {
    const int descriptor = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (descriptor < 0) {
        error_number = errno;
        return false;
    }
    const bool opened = open(descriptor, error_number);
    ::close(descriptor);
    return opened;
}

bool TextLineReader::open(int descriptor, int& error_number) {
    close();
    struct stat status {};
    if (::fstat(descriptor, &status) != 0) {
        error_number = errno;
        return false;
    }
    if (S_ISDIR(status.st_mode)) {
        // A folder opens for reading; it is not a file to read lines from.
        error_number = EISDIR;
        return false;
    }
    const int own = ::fcntl(descriptor, F_DUPFD_CLOEXEC, 0);
    // A pipe cannot seek (ESPIPE) and is read from where it stands. The duplicate shares its file
    // offset with the caller's descriptor, so this rewinds that one too.
    if (own < 0 || (::lseek(own, 0, SEEK_SET) < 0 && errno != ESPIPE)) {
        error_number = errno;
        if (own >= 0) {
            ::close(own);
        }
        return false;
    }
    m_file = ::fdopen(own, "rb");
    if (m_file == nullptr) {
        error_number = errno;
        ::close(own);
        return false;
    }
    m_size = static_cast<std::uint64_t>(status.st_size);
    // The extra bytes stay outside room(), so a line that ends at the last byte read still has
    // readable memory behind it.
    m_buffer.assign(kBlockSize + m_readable_after_line, '\0');
    m_begin = m_end = 0;
    m_eof = false;
    m_consumed = 0;
    return true;
}

TextLineReader::~TextLineReader() {
    close();
}

void TextLineReader::close() {
    if (m_file != nullptr) {
        std::fclose(m_file);
        m_file = nullptr;
    }
}

bool TextLineReader::fill() {
    if (m_eof) {
        return false;
    }
    // Keep the unconsumed tail; grow only when one line fills the whole buffer.
    if (m_begin > 0) {
        std::memmove(m_buffer.data(), m_buffer.data() + m_begin, m_end - m_begin);
        m_end -= m_begin;
        m_begin = 0;
    }
    // With no room left, fread would be asked for zero bytes and its 0 taken for the end of the
    // file.
    if (m_end == room()) {
        m_buffer.resize(room() * 2 + m_readable_after_line);
    }
    std::size_t got = std::fread(m_buffer.data() + m_end, 1, room() - m_end, m_file);
    m_end += got;
    if (got == 0) {
        if (std::ferror(m_file)) {
            throw Failure(FailureKind::ReadError, "Read error: " + system_error_text(errno));
        }
        m_eof = true;
        return false;
    }
    return true;
}

bool TextLineReader::next_line(std::string_view& line) {
    std::size_t scan = m_begin;
    for (;;) {
        const char* data = m_buffer.data();
        std::size_t i = static_cast<std::size_t>(find_line_end(data + scan, data + m_end) - data);
        if (i < m_end) {
            std::size_t after = i + 1;
            if (data[i] == '\r') {
                if (after == m_end && !m_eof) {
                    // Whether an LF follows is in the next block.
                    std::size_t offset = i - m_begin;
                    // At the end of the file this sets m_eof, and the second look at the same CR
                    // then takes it as a complete line end.
                    fill();
                    scan = m_begin + offset;
                    continue;
                }
                if (after < m_end && data[after] == '\n') {
                    ++after;
                }
            }
            line = std::string_view(data + m_begin, i - m_begin);
            m_consumed += after - m_begin;
            m_begin = after;
            return true;
        }
        // Relative to m_begin, because fill() moves the bytes; the search resumes here, so a long
        // line is not searched again from its start.
        std::size_t offset = i - m_begin;
        if (!fill()) {
            if (m_begin == m_end) {
                return false;
            }
            line = std::string_view(m_buffer.data() + m_begin, m_end - m_begin);
            m_consumed += m_end - m_begin;
            m_begin = m_end;
            return true;
        }
        scan = m_begin + offset;
    }
}

}  // namespace speedvane
