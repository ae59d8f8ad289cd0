#include "common/blocks_in_order.h"

#include <algorithm>
#include <condition_variable>
#include <exception>
#include <mutex>
#include <vector>

#include "common/helper_threads.h"

namespace speedvane {
namespace {

// The blocks between the next one to be sent and the last one taken, in a ring: block i has
// slot i % slots, which is free again once block i - slots is sent.
class OrderedBlocks {
  public:
    OrderedBlocks(std::size_t count, std::size_t slots,
                  const std::function<void(std::size_t, TextBlock&)>& make,
                  const std::function<void(TextBlock&)>& send)
        : m_count(count), m_slots(slots), m_make(make), m_send(send) {}

    // A helper thread: makes blocks until none is left to take or the making stopped.
    void help() {
        std::unique_lock lock(m_mutex);
        while (!m_failure && m_taken < m_count) {
            if (room()) {
                make_next(lock);
            } else {
                m_room.wait(lock);
            }
        }
    }

    // The calling thread: sends the blocks in order, and makes blocks itself rather than wait
    // while one is there to take.
    void lead() {
        std::unique_lock lock(m_mutex);
        while (!m_failure && m_sent < m_count) {
            Slot& slot = m_slots[m_sent % m_slots.size()];
            if (slot.made) {
                lock.unlock();
                try {
                    m_send(slot.block);
                } catch (...) {
                    lock.lock();
                    stop(std::current_exception());
                    break;
                }
                slot.block.clear();  // the next block made in the slot starts empty
                lock.lock();
                slot.made = false;
                ++m_sent;
                m_room.notify_one();
            } else if (room()) {
                make_next(lock);
            } else {
                m_made.wait(lock);
            }
        }
        // However it ended, no helper takes another block.
        m_taken = m_count;
        m_room.notify_all();
    }

    // The first exception thrown by make or send, if any.
    std::exception_ptr failure() const { return m_failure; }

  private:
    struct Slot {
        TextBlock block;
        bool made = false;
    };

    bool room() const { return m_taken < m_count && m_taken < m_sent + m_slots.size(); }

    // Takes the next block and makes it with the lock let go: the slot is this thread's alone
    // until it is marked made.
    void make_next(std::unique_lock<std::mutex>& lock) {
        const std::size_t index = m_taken++;
        Slot& slot = m_slots[index % m_slots.size()];
        lock.unlock();
        std::exception_ptr failure;
        try {
            m_make(index, slot.block);
        } catch (...) {
            failure = std::current_exception();
        }
        lock.lock();
        if (failure) {
            stop(failure);
            return;
        }
        slot.made = true;
        if (index == m_sent) {
            m_made.notify_one();
        }
    }

    void stop(std::exception_ptr failure) {
        if (!m_failure) {
            m_failure = std::move(failure);
        }
        m_room.notify_all();
        m_made.notify_all();
    }

    const std::size_t m_count;
    std::vector<Slot> m_slots;
    const std::function<void(std::size_t, TextBlock&)>& m_make;
    const std::function<void(TextBlock&)>& m_send;
    std::mutex m_mutex;
    std::condition_variable m_room;  // helpers wait for a block to take
    std::condition_variable m_made;  // the calling thread waits for the next block in order
    std::size_t m_taken = 0;         // blocks taken to be made
    std::size_t m_sent = 0;
    std::exception_ptr m_failure;
};

}  // namespace

void make_blocks_in_order(std::size_t count, std::size_t threads, std::size_t ahead,
                          const std::function<void(std::size_t, TextBlock&)>& make,
                          const std::function<void(TextBlock&)>& send) {
    OrderedBlocks blocks(count, ahead + 1, make, send);
    run_with_helper_threads(
        std::min(threads, count), [&blocks] { blocks.help(); }, [&blocks] { blocks.lead(); });
    if (const std::exception_ptr failure = blocks.failure()) {
        std::rethrow_exception(failure);
    }
}

}  // namespace speedvane
