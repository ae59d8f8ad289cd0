#include "common/block_writer.h"

#include <cerrno>

namespace speedvane {

namespace {

std::vector<std::string> touched_blocks(std::size_t count, std::size_t capacity) {
    std::vector<std::string> blocks(count);
    for (std::string& block : blocks) {
        block.resize(capacity);
        block.clear();
    }
    return blocks;
}

}  // namespace

BlockWriter::BlockWriter(std::FILE* file, std::size_t block_capacity)
    : m_file(file),
      m_spare(touched_blocks(kQueueDepth, block_capacity)),
      m_thread([this] { run(); }) {}

BlockWriter::~BlockWriter() {
    {
        std::unique_lock lock(m_mutex);
        m_changed.wait(lock, [this] { return m_waiting.empty() || m_error != 0; });
        m_stop = true;
    }
    m_changed.notify_all();
    m_thread.join();
}

int BlockWriter::hand_over(std::string& block) {
    std::unique_lock lock(m_mutex);
    m_changed.wait(lock, [this] { return m_waiting.size() < kQueueDepth || m_error != 0; });
    if (m_error != 0) {
        return m_error;
    }
    m_waiting.push_back(std::move(block));
    block = std::string();
    if (!m_spare.empty()) {
        block.swap(m_spare.back());
        m_spare.pop_back();
    }
    lock.unlock();
    m_changed.notify_all();
    return 0;
}

int BlockWriter::finish() {
    std::unique_lock lock(m_mutex);
    m_changed.wait(lock, [this] { return m_waiting.empty() || m_error != 0; });
    return m_error;
}

void BlockWriter::run() {
    std::unique_lock lock(m_mutex);
    for (;;) {
        m_changed.wait(lock, [this] { return !m_waiting.empty() || m_stop; });
        if (m_waiting.empty()) {
            return;  // stopped, nothing left to write
        }
        std::string& block = m_waiting.front();
        m_busy = true;
        lock.unlock();
        errno = 0;
        const std::size_t put = std::fwrite(block.data(), 1, block.size(), m_file);
        const int error = put == block.size() ? 0 : (errno != 0 ? errno : EIO);
        lock.lock();
        m_busy = false;
        if (m_error == 0) {
            m_error = error;
        }
        block.clear();
        m_spare.push_back(std::move(block));
        m_waiting.pop_front();
        if (m_error != 0) {
            m_waiting.clear();  // nothing more is written after a failure
        }
        m_changed.notify_all();
    }
}

}  // namespace speedvane
