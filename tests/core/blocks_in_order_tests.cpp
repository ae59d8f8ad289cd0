// Blocks made on several threads and sent in order: the output is one thread's whatever the
// threads' timing, no more blocks wait than allowed, and a failure on either side stops the
// making and comes back to the caller.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstddef>
#include <stdexcept>
#include <string>
#include <thread>

#include "common/blocks_in_order.h"
#include "common/text_block.h"

namespace speedvane {
namespace {

// Block i's text: its number, repeated a varying number of times, so that a block sent out of
// place or twice shows.
std::string text_of(std::size_t index) {
    std::string text;
    for (std::size_t repeat = 0; repeat <= index % 5; ++repeat) {
        text += '[' + std::to_string(index) + ']';
    }
    return text;
}

std::string texts_before(std::size_t end) {
    std::string texts;
    for (std::size_t index = 0; index < end; ++index) {
        texts += text_of(index);
    }
    return texts;
}

// Blocks take uneven times to make, so that later blocks are often made before earlier ones.
void make_slowly(std::size_t index, TextBlock& block) {
    std::this_thread::sleep_for(std::chrono::microseconds((index * 37) % 300));
    block.append(text_of(index));
}

struct OrderCase {
    const char* label;
    std::size_t count;
    std::size_t threads;
    std::size_t ahead;
};

TEST(BlocksInOrder, SentInOrderWithNoMoreWaitingThanAllowed) {
    const OrderCase cases[] = {
        {"no blocks", 0, 4, 3},
        {"one block", 1, 4, 3},
        {"one thread", 50, 1, 3},
        {"more threads than blocks", 3, 8, 8},
        {"four threads, three ahead", 300, 4, 3},
        {"eight threads, none ahead", 100, 8, 0},
        {"eight threads, eight ahead", 300, 8, 8},
    };
    for (const OrderCase& c : cases) {
        SCOPED_TRACE(c.label);
        std::atomic<std::size_t> waiting{0};  // made or being made, not yet sent
        std::atomic<std::size_t> most_waiting{0};
        std::atomic<bool> given_empty{true};
        std::string sent;
        std::size_t sends = 0;
        make_blocks_in_order(
            c.count, c.threads, c.ahead,
            [&](std::size_t index, TextBlock& block) {
                const std::size_t now = ++waiting;
                std::size_t most = most_waiting;
                while (now > most && !most_waiting.compare_exchange_weak(most, now)) {
                }
                if (!block.empty()) {
                    given_empty = false;
                }
                make_slowly(index, block);
            },
            [&](TextBlock& block) {
                --waiting;
                ++sends;
                sent += block.view();
                block.clear();
            });
        EXPECT_EQ(sent, texts_before(c.count));
        EXPECT_EQ(sends, c.count);
        EXPECT_LE(most_waiting, c.ahead + 1);
        EXPECT_TRUE(given_empty);
    }
}

TEST(BlocksInOrder, OneThreadMakesEveryBlockOnTheCallingThread) {
    const std::thread::id caller = std::this_thread::get_id();
    std::size_t elsewhere = 0;
    make_blocks_in_order(
        20, 1, 4,
        [&](std::size_t index, TextBlock& block) {
            elsewhere += std::this_thread::get_id() != caller ? 1 : 0;
            block.append(text_of(index));
        },
        [](TextBlock& block) { block.clear(); });
    EXPECT_EQ(elsewhere, 0u);
}

// A block that cannot be made (memory ran out) or sent (the disk is full) ends the making:
// what was sent is the blocks before it, in order, no block is made far beyond the one that
// failed, and the failure reaches the caller once every thread has stopped.
TEST(BlocksInOrder, AFailureStopsTheMakingAndReachesTheCaller) {
    struct FailureCase {
        const char* label;
        std::size_t threads;
        bool in_make;  // else in send
    };
    const FailureCase cases[] = {
        {"making, one thread", 1, true},
        {"making, four threads", 4, true},
        {"sending, one thread", 1, false},
        {"sending, four threads", 4, false},
    };
    constexpr std::size_t kCount = 200;
    constexpr std::size_t kFailing = 60;
    constexpr std::size_t kAhead = 3;
    for (const FailureCase& c : cases) {
        SCOPED_TRACE(c.label);
        std::atomic<std::size_t> highest_made{0};
        std::string sent;
        std::size_t sends = 0;
        const auto make = [&](std::size_t index, TextBlock& block) {
            std::size_t highest = highest_made;
            while (index > highest && !highest_made.compare_exchange_weak(highest, index)) {
            }
            if (c.in_make && index == kFailing) {
                throw std::runtime_error("no memory");
            }
            make_slowly(index, block);
        };
        const auto send = [&](TextBlock& block) {
            if (!c.in_make && sends == kFailing) {
                throw std::runtime_error("disk full");
            }
            ++sends;
            sent += block.view();
            block.clear();
        };
        EXPECT_THROW(make_blocks_in_order(kCount, c.threads, kAhead, make, send),
                     std::runtime_error);
        EXPECT_LE(sends, kFailing);
        EXPECT_EQ(sent, texts_before(sends));
        EXPECT_LE(highest_made, kFailing + kAhead);
    }
}

}  // namespace
}  // namespace speedvane
