/*
 * Cuts a file into lines through one sliding buffer, in which the bytes from m_begin up to m_end
 * are read but not yet handed out. next_line() searches that span for a line end and calls fill()
 * when it finds none. fill() may move or reallocate the bytes, so positions are carried across it
 * as offsets from m_begin, and a line handed out earlier no longer holds.
 */
#include "conversion/text_line_reader.h"

#include <cerrno>
#include <cstring>
#include <optional>
#include <system_error>

#include "common/byte_scan.h"
#include "common/failure.h"
#include "platform/file_identity.h"

namespace speedvane {
namespace {
constexpr std::size_t kBlockSize = 1 << 20;
}

bool TextLineReader::open(const std::filesystem::path& path, int& error_number) {
    // This descriptor closes on return; reading goes on through the duplicate the other overload
    // makes.
    const platform::FileDescriptor file(platform::open_for_reading(path, error_number));
    return file && open(file.get(), error_number);
}

bool TextLineReader::open(platform::NativeFile descriptor, int& error_number) {
    close();
    const std::optional<platform::FileIdentity> status = platform::identity_of(descriptor);
    if (!status) {
        error_number = EIO;
        return false;
    }
    if (platform::kind_of(descriptor) == platform::EntryKind::Folder) {
        // A folder opens for reading; it is not a file to read lines from.
        error_number = EISDIR;
        return false;
    }
    platform::FileDescriptor own(platform::duplicate_file(descriptor, error_number));
    if (!own) {
        return false;
    }
    int seek_error = 0;
    // ESPIPE means the input cannot seek, as with a pipe: it is read from where it stands.
    if (!platform::rewind_file(own.get(), seek_error) && seek_error != ESPIPE) {
        error_number = seek_error;
        return false;
    }
    m_file = std::move(own);
    m_size = status->size;
    // The extra bytes lie beyond room(), which fill() never reads past, so even a line ending at
    // the last byte read has them after it.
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
    m_file.reset();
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
    // After the move above, a full buffer holds a single unfinished line. Only the room doubles,
    // from 1 MiB to 2 MiB at first; the extra bytes are added once.
    if (m_end == room()) {
        m_buffer.resize(room() * 2 + m_readable_after_line);
    }
    int error_number = 0;
    const std::ptrdiff_t got =
        platform::read_some(m_file.get(), m_buffer.data() + m_end, room() - m_end, error_number);
    if (got < 0) {
        throw Failure::because(FailureKind::ReadError, "" + system_error_text(error_number));
    }
    m_end += static_cast<std::size_t>(got);
    if (got == 0) {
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
                // Taking the CR as a whole line end here would make an LF opening the next block
                // an extra empty line. At the end of the file fill() sets m_eof, so the next round
                // accepts the lone CR.
                if (after == m_end && !m_eof) {
                    // Whether an LF follows is in the next block.
                    std::size_t offset = i - m_begin;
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
        // Bytes before the offset hold no line end, so only new ones are searched.
        scan = m_begin + offset;
    }
}

}  // namespace speedvane
