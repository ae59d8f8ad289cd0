#pragma once

#include <cstddef>
#include <functional>

#include "common/text_block.h"

namespace speedvane {

// Makes blocks 0 to count - 1 of one output on up to threads threads at once (the calling one
// among them) and passes each to send, in their order, on the calling thread: the output is
// the same as one thread's, and blocks whose making waits on memory (records gathered from
// all over it) take a fraction of one thread's time. A thread that is free takes the next
// block not yet taken, so blocks that take longer than others hold up no other thread.
//
// At most ahead blocks are made or kept beyond the next one to be sent, so the blocks hold
// ahead + 1 blocks' memory at most, however slowly send takes them (it may wait for a disk).
// make(index, block) fills block, which is empty and may keep the capacity of a block sent
// before; send(block) takes its bytes (it may swap the block for another; what it leaves is
// emptied). An exception thrown by either stops the making; it is thrown again here once every
// thread has stopped.
void make_blocks_in_order(std::size_t count, std::size_t threads, std::size_t ahead,
                          const std::function<void(std::size_t, TextBlock&)>& make,
                          const std::function<void(TextBlock&)>& send);

}  // namespace speedvane
