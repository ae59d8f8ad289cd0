#include "common/block_writer.h"

#include <cerrno>

namespace speedvane {

BlockWriter::BlockWriter(std::FILE* file) : m_file(file), m_thread([this] { run(); }) {}

BlockWriter::~BlockWriter() {
    {
        std::unique_lock lock(m_mutex);
        m_changed.wait(lock, [this] { return !m_busy; });
        m_stop = true;
    }
    m_changed.notify_all();
    m_thread.join();
}

int BlockWriter::hand_over(std::string& block) {
    std::unique_lock lock(m_mutex);
    m_changed.wait(lock, [this] { return !m_busy; });
    if (m_error == 0) {
        m_block.swap(block);
        block.clear();
        m_busy = true;
        lock.unlock();
        m_changed.notify_all();
        return 0;
    }
    return m_error;
}

int BlockWriter::finish() {
    std::unique_lock lock(m_mutex);
    m_changed.wait(lock, [this] { return !m_busy; });
    return m_error;
}

void BlockWriter::run() {
    std::unique_lock lock(m_mutex);
    for (;;) {
        m_changed.wait(lock, [this] { return m_busy || m_stop; });
        if (!m_busy) {
            return;  // stopped, nothing left to write
        }
        lock.unlock();
        errno = 0;
        const std::size_t put = std::fwrite(m_block.data(), 1, m_block.size(), m_file);
        const int error = put == m_block.size() ? 0 : (errno != 0 ? errno : EIO);
        lock.lock();
        if (m_error == 0) {
            m_error = error;
        }
        m_busy = false;
        m_changed.notify_all();
    }
}

}  // namespace speedvane
