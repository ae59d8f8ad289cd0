#pragma once

#include <utility>

#include "platform/native_file.h"

namespace speedvane::platform {

// Owns one open file of the system (a descriptor, on Windows a HANDLE) and closes it when it
// goes; moved, never copied.
class FileDescriptor {
  public:
    FileDescriptor() = default;
    explicit FileDescriptor(NativeFile file) noexcept : m_file(file) {}
    ~FileDescriptor() { reset(); }
    FileDescriptor(FileDescriptor&& other) noexcept : m_file(other.release()) {}
    FileDescriptor& operator=(FileDescriptor&& other) noexcept {
        if (this != &other) {
            reset(other.release());
        }
        return *this;
    }
    FileDescriptor(const FileDescriptor&) = delete;
    FileDescriptor& operator=(const FileDescriptor&) = delete;

    NativeFile get() const noexcept { return m_file; }
    explicit operator bool() const noexcept { return m_file != kNoFile; }

    NativeFile release() noexcept { return std::exchange(m_file, kNoFile); }
    void reset(NativeFile file = kNoFile) noexcept {
        if (m_file != kNoFile) {
            close_file(m_file);
        }
        m_file = file;
    }
    // Closes the file and says whether that failed: a write may report its failure only here.
    // 0 or the errno.
    int close() noexcept { return m_file == kNoFile ? 0 : close_file(release()); }

  private:
    NativeFile m_file = kNoFile;
};

}  // namespace speedvane::platform
