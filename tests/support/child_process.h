#pragma once

// Child processes and memory limits are POSIX calls (fork, setrlimit): the cases that use them
// run in the Linux build.
#if !defined(_WIN32)

#include <fcntl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <fstream>
#include <functional>
#include <string>

namespace speedvane::testing {

// How a child process ended: its exit code, or the signal that ended it.
struct ChildEnd {
    bool exited = false;
    int code = -1;   // when exited
    int signal = 0;  // when ended by a signal
};

// Runs body in a forked child, which ends with body's result as its exit code (and with 99
// when body throws). The child shares nothing with the test but what fork copies: it reports
// through files or pipes that it writes. Call before any thread of the test starts.
inline ChildEnd run_in_child(const std::function<int()>& body) {
    std::fflush(nullptr);
    const pid_t pid = ::fork();
    if (pid == 0) {
        int code = 99;
        try {
            code = body();
        } catch (...) {
        }
        std::fflush(nullptr);
        ::_exit(code);
    }
    ChildEnd end;
    int status = 0;
    if (pid < 0 || ::waitpid(pid, &status, 0) != pid) {
        return end;
    }
    if (WIFEXITED(status)) {
        end.exited = true;
        end.code = WEXITSTATUS(status);
    } else if (WIFSIGNALED(status)) {
        end.signal = WTERMSIG(status);
    }
    return end;
}

// The address space this process holds now, in bytes.
inline std::uint64_t address_space_in_use() {
    std::ifstream statm("/proc/self/statm");
    std::uint64_t pages = 0;
    if (!(statm >> pages)) {
        pages = 0;
    }
    return pages * static_cast<std::uint64_t>(::sysconf(_SC_PAGESIZE));
}

// Limits the address space of this process (ulimit -v) to what it holds now and headroom
// more, so that an allocation beyond that fails with std::bad_alloc. For a child process.
inline void limit_memory_to(std::uint64_t headroom) {
    rlimit limit{};
    ::getrlimit(RLIMIT_AS, &limit);
    limit.rlim_cur = address_space_in_use() + headroom;
    ::setrlimit(RLIMIT_AS, &limit);
}

// Limits open files (ulimit -n) so that exactly `free` more descriptors can be opened. The
// limit bounds descriptor numbers, not their count: numbers left unused below it by whoever
// started the test (a shell closes some, a CI runner leaves others open far above) are free
// too, so the limit is placed just past the free-th unused number. For a child process.
inline void limit_free_descriptors_to(int free) {
    int limit = 0;
    for (int unused = 0; unused < free; ++limit) {
        if (::fcntl(limit, F_GETFD) == -1) {
            ++unused;
        }
    }
    rlimit descriptors{};
    ::getrlimit(RLIMIT_NOFILE, &descriptors);
    descriptors.rlim_cur = static_cast<rlim_t>(limit);
    ::setrlimit(RLIMIT_NOFILE, &descriptors);
}

// AddressSanitizer reserves terabytes of address space: a memory limit cannot be tried there.
#if defined(SPEEDVANE_SANITIZED)
inline constexpr bool kMemoryLimitsWork = false;
#else
inline constexpr bool kMemoryLimitsWork = true;
#endif

// UndefinedBehaviorSanitizer's check of an object's dynamic type probes memory through a pipe
// it makes: with no descriptor free it takes every object for a bad one.
#if defined(SPEEDVANE_SANITIZED)
inline constexpr bool kDescriptorLimitsWork = false;
#else
inline constexpr bool kDescriptorLimitsWork = true;
#endif

}  // namespace speedvane::testing

#endif  // !_WIN32
