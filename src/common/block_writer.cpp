#include "common/block_writer.h"

namespace speedvane {

BlockWriter::BlockWriter(platform::NativeFile file, std::uint64_t written)
    : m_file(file), m_end(written), m_reserved(m_end), m_thread([this] { run(); }) {}

BlockWriter::~BlockWriter() {
    {
        std::unique_lock lock(m_mutex);
        wait_for_writer(lock, [this] { return m_waiting.empty() || m_error != 0; });
        m_stop = true;
    }
    m_block_waiting.notify_one();
    m_thread.join();
}

template <typename Done>
void BlockWriter::wait_for_writer(std::unique_lock<std::mutex>& lock, Done done) {
    while (!done()) {
        m_filler_asleep = true;
        m_block_written.wait(lock);
        m_filler_asleep = false;
    }
}

int BlockWriter::hand_over(TextBlock& block) {
    std::unique_lock lock(m_mutex);
    wait_for_writer(lock, [this] { return m_waiting.size() < kQueueDepth || m_error != 0; });
    if (m_error != 0) {
        return m_error;
    }
    m_waiting.push_back(std::move(block));
    if (!m_spare.empty()) {
        block = std::move(m_spare.back());
        m_spare.pop_back();
    }
    const bool wake_writer = m_writer_asleep;
    lock.unlock();
    if (wake_writer) {
        m_block_waiting.notify_one();
    }
    return 0;
}

int BlockWriter::finish() {
    std::unique_lock lock(m_mutex);
    wait_for_writer(lock, [this] { return m_waiting.empty() || m_error != 0; });
    // Cutting the file at the length it has gives back the room reserved beyond its data.
    if (m_error == 0 && m_reserved > m_end) {
        m_error = platform::cut_to_length(m_file, m_end);
    }
    return m_error;
}

void BlockWriter::reserve_for(std::size_t size) {
    if (!m_reserving || m_end + size <= m_reserved) {
        return;
    }
    // The reservation lies beyond the end of the file, whose length stays that of its data:
    // nothing of it can be read, and a file size limit (which a length past it would break,
    // with a signal that ends the program) counts only what is written. A file system without
    // reservations or a full disk declines, and the blocks are then written as they come: a
    // write that cannot be done fails on its own.
    const std::uint64_t length = size + kReserveAhead;
    if (platform::reserve_room(m_file, m_end, length)) {
        m_reserved = m_end + length;
    } else {
        m_reserving = false;
    }
}

void BlockWriter::run() {
    std::unique_lock lock(m_mutex);
    for (;;) {
        while (m_waiting.empty() && !m_stop) {
            m_writer_asleep = true;
            m_block_waiting.wait(lock);
            m_writer_asleep = false;
        }
        if (m_waiting.empty()) {
            return;  // stopped, nothing left to write
        }
        TextBlock& block = m_waiting.front();
        lock.unlock();
        reserve_for(block.size());
        const int error = platform::write_all(m_file, block.data(), block.size());
        lock.lock();
        if (error == 0) {
            m_end += block.size();
        }
        if (m_error == 0) {
            m_error = error;
        }
        block.clear();
        m_spare.push_back(std::move(block));
        m_waiting.pop_front();
        if (m_error != 0) {
            m_waiting.clear();  // nothing more is written after a failure
        }
        if (m_filler_asleep) {
            m_block_written.notify_one();
        }
    }
}

}  // namespace speedvane
