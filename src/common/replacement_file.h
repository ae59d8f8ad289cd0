#pragma once

#include <cstdio>
#include <filesystem>
#include <memory>
#include <string>
#include <string_view>

#include "common/text_block.h"

namespace speedvane {

class BlockWriter;

// Writes a file safely: the text goes into a new temporary file beside the target, which
// replaces the target by a rename only after it was completely written and closed. Until
// commit() succeeds the target is untouched; a failed or abandoned write removes the
// temporary file. Output is buffered in large blocks, never flushed per line; a file of more
// than one block has its blocks written by a BlockWriter while the next one fills.
class ReplacementFile {
  public:
    // Creates the temporary file. display_name names the target in failure descriptions.
    // Throws an AccessDenied Failure when the folder cannot take a new file.
    ReplacementFile(std::filesystem::path target, std::string display_name);
    ~ReplacementFile();
    ReplacementFile(const ReplacementFile&) = delete;
    ReplacementFile& operator=(const ReplacementFile&) = delete;

    // The block being filled; append to it, then call written() to let it go to disk.
    TextBlock& buffer() { return m_buffer; }
    void written() {
        if (m_buffer.size() >= kBlockSize) {
            write_out();
        }
    }
    void append(std::string_view text) {
        m_buffer.append(text);
        written();
    }

    // Writes what is left, closes, optionally forces the data to disk (durable), and renames
    // the temporary file onto the target. Throws a WriteError or AccessDenied Failure; the
    // temporary file is then removed and the target left as it was.
    void commit(bool durable);

    const std::filesystem::path& temporary_path() const { return m_temporary; }

    static constexpr std::size_t kBlockSize = 1 << 20;

  private:
    void write_out();
    [[noreturn]] void fail_write(int error_number) const;
    void discard() noexcept;

    std::filesystem::path m_target;
    std::filesystem::path m_temporary;
    std::string m_display_name;
    std::FILE* m_file = nullptr;
    TextBlock m_buffer;
    std::unique_ptr<BlockWriter> m_writer;  // from the first full block on
    bool m_committed = false;
};

}  // namespace speedvane
