#include "common/buffered_output.h"

#include "common/block_writer.h"

namespace speedvane {
namespace {
// Room beyond a block for the last append that fills it.
constexpr std::size_t kBlockSlack = 4096;
}  // namespace

BufferedOutput::BufferedOutput(platform::NativeFile file) : m_file(file) {
    m_buffer.reserve(kBlockSize + kBlockSlack);
}

BufferedOutput::~BufferedOutput() = default;

int BufferedOutput::write_out() {
    if (!m_writer) {
        if (!full()) {
            return write_directly();
        }
        m_writer = std::make_unique<BlockWriter>(m_file);
    }
    if (int error_number = m_writer->hand_over(m_buffer)) {
        return error_number;
    }
    m_buffer.reserve(kBlockSize + kBlockSlack);  // a no-op when the writer gave back a block
    return 0;
}

int BufferedOutput::write_block(TextBlock& block) {
    if (!m_writer) {
        m_writer = std::make_unique<BlockWriter>(m_file);
    }
    if (!m_buffer.empty()) {
        if (int error_number = m_writer->hand_over(m_buffer)) {
            return error_number;
        }
        m_buffer.reserve(kBlockSize + kBlockSlack);
    }
    return m_writer->hand_over(block);
}

int BufferedOutput::write_directly() {
    if (m_buffer.empty()) {
        return 0;
    }
    const int error_number = platform::write_all(m_file, m_buffer.data(), m_buffer.size());
    m_buffer.clear();
    return error_number;
}

int BufferedOutput::finish() {
    if (int error_number = write_out()) {
        return error_number;
    }
    if (m_writer) {
        const int error_number = m_writer->finish();
        m_writer.reset();
        return error_number;
    }
    return 0;
}

void BufferedOutput::drop() noexcept {
    m_writer.reset();  // the blocks handed over are written before the file goes
    m_buffer.clear();
}

}  // namespace speedvane
