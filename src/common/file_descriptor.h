#pragma once

#include <utility>

#include "platform/native_file.h"

namespace speedvane {

// Owns one open file of the system (a descriptor, on Windows a HANDLE) and closes it when it
// goes; moved, never copied.
class FileDescriptor {
  public:
    FileDescriptor() = default;
    explicit FileDescriptor(platform::NativeFile file) noexcept : m_file(file) {}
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

    platform::NativeFile get() const noexcept { return m_file; }
    explicit operator bool() const noexcept { return m_file != platform::kNoFile; }

    platform::NativeFile release() noexcept { return std::exchange(m_file, platform::kNoFile); }
    void reset(platform::NativeFile file = platform::kNoFile) noexcept {
        if (m_file != platform::kNoFile) {
            platform::close_file(m_file);
        }
        m_file = file;
    }
    // Closes the file and says whether that failed: a write may report its failure only here.
    // 0 or the errno.
    int close() noexcept {
        return m_file == platform::kNoFile ? 0 : platform::close_file(release());
    }

  private:
    platform::NativeFile m_file = platform::kNoFile;
};

}  // namespace speedvane
