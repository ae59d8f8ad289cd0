#pragma once

#include <condition_variable>
#include <cstdio>
#include <deque>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace speedvane {

// Writes the blocks of one file on a thread of its own, so that filling the next blocks and
// copying the earlier ones into the system's file cache happen at the same time: a long
// conversion then takes about as long as the larger of the two instead of their sum. A few
// blocks may wait, so that a moment's stall on either side does not stop the other. The
// thread touches nothing but the blocks it was handed and the file; the file stays the
// caller's, who closes it after finish().
class BlockWriter {
  public:
    // The spare blocks are made at once, of block_capacity bytes each and touched, so that the
    // memory a long file needs does not depend on how the two sides happened to keep pace.
    BlockWriter(std::FILE* file, std::size_t block_capacity);
    ~BlockWriter();  // waits for the blocks handed over
    BlockWriter(const BlockWriter&) = delete;
    BlockWriter& operator=(const BlockWriter&) = delete;

    // Takes the block to be written (waiting while kQueueDepth blocks wait already); block
    // comes back empty, with the capacity of one written before where there is one. Returns
    // 0, or the errno of the first write that failed (which may be that of an earlier block).
    int hand_over(std::string& block);

    // Waits until every block handed over is written; 0 or the errno of the first failure.
    int finish();

    // Six blocks of 1 MiB ride out the writer's slower moments, when it shares the memory bus
    // with the filling side; three let the filling side wait for it several times a file.
    static constexpr std::size_t kQueueDepth = 6;

  private:
    void run();

    std::FILE* m_file;
    std::mutex m_mutex;
    std::condition_variable m_changed;
    std::deque<std::string> m_waiting;  // the front one is being written while m_busy
    std::vector<std::string> m_spare;   // written blocks, kept for their capacity
    bool m_busy = false;
    bool m_stop = false;
    int m_error = 0;
    std::thread m_thread;  // last: starts once everything above is in place
};

}  // namespace speedvane
