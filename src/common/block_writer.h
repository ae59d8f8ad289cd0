#pragma once

#include <condition_variable>
#include <cstdio>
#include <mutex>
#include <string>
#include <thread>

namespace speedvane {

// Writes the blocks of one file on a thread of its own, so that filling the next block and
// copying the last one into the system's file cache happen at the same time: a long
// conversion then takes about as long as the larger of the two instead of their sum. The
// thread touches nothing but the block it was handed and the file; the file stays the
// caller's, who closes it after finish().
class BlockWriter {
  public:
    explicit BlockWriter(std::FILE* file);
    ~BlockWriter();  // waits for the block under way
    BlockWriter(const BlockWriter&) = delete;
    BlockWriter& operator=(const BlockWriter&) = delete;

    // Waits until the block handed over before is written, then takes this one; block comes
    // back empty, with the capacity of the one written before. Returns 0, or the errno of the
    // first write that failed (which may be that of an earlier block).
    int hand_over(std::string& block);

    // Waits until every block handed over is written; 0 or the errno of the first failure.
    int finish();

  private:
    void run();

    std::FILE* m_file;
    std::mutex m_mutex;
    std::condition_variable m_changed;
    std::string m_block;  // being written, or written and waiting to be reused
    bool m_busy = false;  // m_block is being written
    bool m_stop = false;
    int m_error = 0;
    std::thread m_thread;  // last: starts once everything above is in place
};

}  // namespace speedvane
