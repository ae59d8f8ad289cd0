#pragma once

#include <cstddef>
#include <memory>
#include <string_view>

#include "common/text_block.h"
#include "platform/native_file.h"

namespace speedvane {

class BlockWriter;

// Buffers a file's output in large blocks, never flushed per line; a file of more than one
// block has its blocks written by a BlockWriter while the next one fills. Failures come back
// as errno values for the owner of the file to report.
class BufferedOutput {
  public:
    explicit BufferedOutput(platform::NativeFile file);
    ~BufferedOutput();  // waits for the blocks handed over
    BufferedOutput(const BufferedOutput&) = delete;
    BufferedOutput& operator=(const BufferedOutput&) = delete;

    // The block being filled; append to it, then let it go to disk once full().
    TextBlock& buffer() { return m_buffer; }
    bool full() const { return m_buffer.size() >= kBlockSize; }

    // Hands a full block to the writer; 0 or the errno of a write that failed.
    int write_out();
    // Hands a whole block made apart to the writer, after what buffer() holds; block comes back
    // empty, with the capacity of one written before where there is one. 0 or the errno of a
    // write that failed.
    int write_block(TextBlock& block);
    // Writes what is left and waits until all of it is written; 0 or the errno.
    int finish();
    // Lets go of what was not written; the file is abandoned.
    void drop() noexcept;

    static constexpr std::size_t kBlockSize = 1 << 20;

  private:
    int write_directly();

    platform::NativeFile m_file;
    TextBlock m_buffer;
    std::unique_ptr<BlockWriter> m_writer;  // from the first full block on
};

}  // namespace speedvane
