#pragma once

#include <cstddef>
#include <system_error>
#include <thread>
#include <vector>

namespace speedvane {

// Runs lead on the calling thread and help on threads of their own, up to threads in all (the
// calling one among them; 0 counts as 1), and returns once every one has ended. Where the
// system gives no more threads, fewer help: the work is shared so that the calling thread
// alone can do all of it (fork-join with the caller as one of the workers).
template <typename Help, typename Lead>
void run_with_helper_threads(std::size_t threads, const Help& help, const Lead& lead) {
    const std::size_t helpers = threads > 1 ? threads - 1 : 0;
    std::vector<std::thread> started;
    started.reserve(helpers);
    for (std::size_t helper = 0; helper < helpers; ++helper) {
        try {
            started.emplace_back(help);
        } catch (const std::system_error&) {
            break;  // no more threads to be had
        }
    }
    lead();
    for (std::thread& thread : started) {
        thread.join();
    }
}

}  // namespace speedvane
