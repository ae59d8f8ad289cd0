#pragma once

#include <cstddef>
#include <cstring>
#include <memory>
#include <string_view>
#include <utility>

namespace speedvane {

// A growing block of output text whose bytes are written exactly once: unlike a string's
// resize, making room at the end clears nothing, and a cleared block keeps its memory.
class TextBlock {
  public:
    TextBlock() = default;
    TextBlock(TextBlock&& other) noexcept
        : m_bytes(std::move(other.m_bytes)),
          m_size(std::exchange(other.m_size, 0)),
          m_capacity(std::exchange(other.m_capacity, 0)) {}
    TextBlock& operator=(TextBlock&& other) noexcept {
        m_bytes = std::move(other.m_bytes);
        m_size = std::exchange(other.m_size, 0);
        m_capacity = std::exchange(other.m_capacity, 0);
        return *this;
    }

    const char* data() const { return m_bytes.get(); }
    std::size_t size() const { return m_size; }
    std::size_t capacity() const { return m_capacity; }
    bool empty() const { return m_size == 0; }
    std::string_view view() const { return {m_bytes.get(), m_size}; }

    void clear() { m_size = 0; }
    void reserve(std::size_t capacity) {
        if (capacity > m_capacity) {
            reallocate(capacity);
        }
    }

    // Makes count more bytes part of the block and gives where they start; the caller writes
    // every one of them before the block is read. The scratch bytes after them, up to
    // scratch many, may be written too: they are not part of the block.
    char* extend(std::size_t count, std::size_t scratch = 0) {
        if (m_capacity - m_size < count + scratch) [[unlikely]] {
            grow(count + scratch);
        }
        char* const end = m_bytes.get() + m_size;
        m_size += count;
        return end;
    }

    void append(std::string_view text) {
        if (!text.empty()) {
            std::memcpy(extend(text.size()), text.data(), text.size());
        }
    }
    void push_back(char c) { *extend(1) = c; }

  private:
    [[gnu::noinline]] void grow(std::size_t count) { reallocate(grown_capacity(count)); }
    std::size_t grown_capacity(std::size_t count) const {
        const std::size_t needed = m_size + count;
        return needed > 2 * m_capacity ? needed : 2 * m_capacity;
    }
    void reallocate(std::size_t capacity) {
        auto bytes = std::make_unique_for_overwrite<char[]>(capacity);
        if (m_size != 0) {
            std::memcpy(bytes.get(), m_bytes.get(), m_size);
        }
        m_bytes = std::move(bytes);
        m_capacity = capacity;
    }

    std::unique_ptr<char[]> m_bytes;
    std::size_t m_size = 0;
    std::size_t m_capacity = 0;
};

}  // namespace speedvane
