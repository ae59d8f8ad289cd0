#pragma once

#include <cstdio>
#include <filesystem>
#include <memory>
#include <string>
#include <string_view>

#include "common/text_block.h"

namespace speedvane {

class BlockWriter;

// What a replacement does with a target that is a symbolic link.
enum class LinkedTarget {
    // The link itself is replaced by the new file; the file it pointed to stays as it was, so
    // that a link planted at an output path never redirects the output onto another file.
    Replaced,
    // The file the link points to is replaced, and the link stays: the program's own files
    // (unit files, settings) that a user keeps elsewhere and links to.
    WrittenThrough,
};

// Writes a file safely: the text goes into a new temporary file beside the target, which
// replaces the target by a rename only after it was completely written and closed. Until
// commit() succeeds the target is untouched; a failed or abandoned write removes the
// temporary file. Output is buffered in large blocks, never flushed per line; a file of more
// than one block has its blocks written by a BlockWriter while the next one fills.
//
// The new file takes the permission bits of the regular file it replaces, and its owner and
// group where the system allows, so that a private file stays private. The temporary file is
// hidden and named after the target (".<name>.<12 hex digits>.tmp", the name cut short where
// the whole would not fit in a file name); it is locked (flock) while it is written, so that
// one left behind by a save that was killed is told from one still being written: such
// leftovers of the same target are removed when the next replacement starts.
class ReplacementFile {
  public:
    // Creates the temporary file. display_name names the target in failure descriptions.
    // Throws an AccessDenied Failure when the folder cannot take a new file.
    ReplacementFile(std::filesystem::path target, std::string display_name,
                    LinkedTarget linked = LinkedTarget::Replaced);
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

    // Writes what is left and closes the temporary file, optionally forcing the data to disk
    // (durable). Throws a WriteError Failure; the temporary file is then removed and the
    // target left as it was. commit() does this itself when it was not done before.
    void finish_writing(bool durable);

    // Writes what is left, closes, optionally forces the data to disk (durable), and renames
    // the temporary file onto the target. Throws a WriteError or AccessDenied Failure; the
    // temporary file is then removed and the target left as it was.
    void commit(bool durable);

    // The path that commit() replaces: the target, or the file its link points to.
    const std::filesystem::path& target_path() const { return m_target; }
    const std::filesystem::path& temporary_path() const { return m_temporary; }

    static constexpr std::size_t kBlockSize = 1 << 20;

  private:
    void create_temporary();
    void write_out();
    [[noreturn]] void fail_write(int error_number);
    void discard() noexcept;

    std::filesystem::path m_target;
    std::filesystem::path m_temporary;
    std::string m_display_name;
    std::FILE* m_file = nullptr;
    int m_lock_descriptor = -1;  // holds the temporary file's lock until it is renamed
    TextBlock m_buffer;
    std::unique_ptr<BlockWriter> m_writer;  // from the first full block on
    bool m_committed = false;
};

// The temporary files that ReplacementFile leaves beside target when it is killed while
// writing, and that no running replacement holds, are removed. Returns how many were.
std::size_t remove_abandoned_temporaries(const std::filesystem::path& target) noexcept;

}  // namespace speedvane
