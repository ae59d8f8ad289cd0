#pragma once

#include <condition_variable>
#include <cstdint>
#include <deque>
#include <mutex>
#include <thread>
#include <vector>

#include "common/text_block.h"
#include "platform/native_file.h"

namespace speedvane {

// Writes the blocks of one file on a thread of its own, so that filling the next blocks and
// copying the earlier ones into the system's file cache happen at the same time: a long
// conversion then takes about as long as the larger of the two instead of their sum. Up to
// kQueueDepth blocks may wait, so that a moment's stall of the writer (it shares the memory
// bus with the filling side) does not stop the filling side at once. The thread touches nothing but
// the blocks it was handed and the file; the file stays the caller's, who closes it after finish().
//
// Where the system offers it, the writer reserves room for the file a few megabytes beyond its
// data: filling room that is already the file's costs the file system markedly less than
// growing the file block by block. The reserved room is not part of the file's length, and
// finish() gives back what was not used.
class BlockWriter {
  public:
    // written: how many bytes the file holds already, where the first block goes.
    explicit BlockWriter(platform::NativeFile file, std::uint64_t written = 0);
    ~BlockWriter();  // waits for the blocks handed over
    BlockWriter(const BlockWriter&) = delete;
    BlockWriter& operator=(const BlockWriter&) = delete;

    // Takes the block to be written, waiting while kQueueDepth blocks wait already; block
    // comes back empty, with the capacity of one written before where there is one.
    // Returns 0, or the errno of the first write that failed (which may be that of an earlier
    // block).
    int hand_over(TextBlock& block);

    // Waits until every block handed over is written and gives back the space reserved beyond
    // them; 0 or the errno of the first failure.
    int finish();

    // Blocks made as they are needed and kept once written: a short file uses one or two.
    static constexpr std::size_t kQueueDepth = 3;

    // How far ahead of the written data the file's space is reserved.
    static constexpr std::uint64_t kReserveAhead = 8u << 20;

  private:
    void run();
    void reserve_for(std::size_t size);  // on the writer thread, before a block is written
    // Waits (holding lock) until done() holds; the writer is woken only while it sleeps, as a
    // wake-up costs the waking side a system call.
    template <typename Done>
    void wait_for_writer(std::unique_lock<std::mutex>& lock, Done done);

    platform::NativeFile m_file;
    std::mutex m_mutex;
    std::condition_variable m_block_waiting;  // the writer sleeps on it, for blocks or a stop
    std::condition_variable m_block_written;  // the filling side sleeps on it, for room
    bool m_writer_asleep = false;
    bool m_filler_asleep = false;
    std::deque<TextBlock> m_waiting;  // the front one is being written
    std::vector<TextBlock> m_spare;   // written blocks, kept for their capacity
    bool m_stop = false;
    int m_error = 0;
    std::uint64_t m_end = 0;       // where the file's data ends: the next block goes there
    std::uint64_t m_reserved = 0;  // where the room reserved beyond the data ends
    bool m_reserving = true;       // until the system declines a reservation
    std::thread m_thread;          // last: starts once everything above is in place
};

}  // namespace speedvane
