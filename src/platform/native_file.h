#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <filesystem>

#include "platform/path_argument.h"

namespace speedvane::platform {

// The system's own handle of an open file: a descriptor on POSIX systems, a HANDLE on Windows.
// Errors are reported as errno values on every system, so that the core tells them apart and
// words them (system_error_text) one way.
#if defined(_WIN32)
using NativeFile = void*;
// INVALID_HANDLE_VALUE, the all-ones handle, formed as Windows' own header forms it (an integer
// cast to a pointer, which no constant expression may hold); the handle is what is const.
// NOLINTNEXTLINE(misc-misplaced-const,performance-no-int-to-ptr)
inline const NativeFile kNoFile = reinterpret_cast<NativeFile>(static_cast<std::intptr_t>(-1));
#else
using NativeFile = int;
inline constexpr NativeFile kNoFile = -1;
#endif

// Closes the file; 0 or the errno of a close that failed (a write that reached the disk late).
int close_file(NativeFile file) noexcept;

// Opens an existing file to read, following links, without waiting for a pipe's writer or a
// device (reads then wait as usual); a terminal never becomes the program's own. kNoFile on
// failure, with error set.
NativeFile open_for_reading(const std::filesystem::path& path, int& error) noexcept;
template <Text T>
NativeFile open_for_reading(const T&, int&) = delete;

// Opens an existing entry to inspect and lock it, not following a link, and without blocking
// on a device or a pipe that has no writer; kNoFile on failure, with error set.
NativeFile open_entry_no_follow(const std::filesystem::path& path, int& error) noexcept;
template <Text T>
NativeFile open_entry_no_follow(const T&, int&) = delete;

// Creates a new file to write, failing with EEXIST when the name is taken (by anything, a
// link included). private_file: readable and writable by its owner alone until it is given
// the attributes it keeps; otherwise as the user's new files are.
NativeFile create_new_file(const std::filesystem::path& path, bool private_file,
                           int& error) noexcept;
template <Text T>
NativeFile create_new_file(const T&, bool, int&) = delete;

// A second handle of the same open file, for a reader that keeps it past its opener.
NativeFile duplicate_file(NativeFile file, int& error) noexcept;

// Moves the file's position to its start; false (with error set) where the file cannot seek,
// error then being ESPIPE for a pipe, which is read from where it stands.
bool rewind_file(NativeFile file, int& error) noexcept;

// Reads up to size bytes from the file's position: how many were read (0 at its end), or -1
// with error set.
std::ptrdiff_t read_some(NativeFile file, void* data, std::size_t size, int& error) noexcept;

// Reads up to size bytes at offset without moving the file's position; -1 on failure.
std::ptrdiff_t read_at(NativeFile file, void* data, std::size_t size,
                       std::uint64_t offset) noexcept;

// Writes all size bytes at the file's position; 0 or the errno of the write that failed.
int write_all(NativeFile file, const void* data, std::size_t size) noexcept;

// Forces what was written to the disk; 0 or the errno.
int flush_to_disk(NativeFile file) noexcept;

// Reserves room for the file from offset for length bytes without changing its length, so
// that filling it costs the file system less than growing the file block by block. False
// where the system or file system offers no such reservation, or the disk is full.
bool reserve_room(NativeFile file, std::uint64_t offset, std::uint64_t length) noexcept;

// Cuts the file to length bytes, giving back reserved room beyond it; 0 or the errno.
int cut_to_length(NativeFile file, std::uint64_t length) noexcept;

// Opens a file to read through the C library, as the field reader reads; nullptr on failure,
// with error set.
std::FILE* open_stdio_for_reading(const std::filesystem::path& path, int& error) noexcept;
template <Text T>
std::FILE* open_stdio_for_reading(const T&, int&) = delete;

}  // namespace speedvane::platform
