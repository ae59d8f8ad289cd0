#pragma once

#include <filesystem>
#include <string>
#include <string_view>

#include "common/buffered_output.h"
#include "common/temporary_file_transaction.h"
#include "common/text_block.h"

namespace speedvane {

// Writes a file safely: buffered output (BufferedOutput) into the temporary file of a
// TemporaryFileTransaction, which replaces the target by a rename only after the file was
// completely written and closed. Until commit() succeeds the target is untouched; a failed or
// abandoned write removes the temporary file.
class ReplacementFile {
  public:
    // Creates the temporary file. display_name names the target in failure descriptions.
    // Throws an AccessDenied Failure when the folder cannot take a new file.
    ReplacementFile(std::filesystem::path target, std::string display_name,
                    LinkedTarget linked = LinkedTarget::Replaced, TemporarySweep* sweep = nullptr);
    ~ReplacementFile();
    ReplacementFile(const ReplacementFile&) = delete;
    ReplacementFile& operator=(const ReplacementFile&) = delete;

    // The block being filled; append to it, then call written() to let it go to disk.
    TextBlock& buffer() { return m_output.buffer(); }
    void written() {
        if (m_output.full()) {
            write_out();
        }
    }
    // A whole block made apart, whose bytes follow those of buffer(); block comes back empty.
    void send(TextBlock& block) {
        if (const int error_number = m_output.write_block(block)) {
            fail_write(error_number);
        }
    }
    void append(std::string_view text) {
        m_output.buffer().append(text);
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
    const std::filesystem::path& target_path() const { return m_transaction.target_path(); }
    const std::filesystem::path& temporary_path() const { return m_transaction.temporary_path(); }

    static constexpr std::size_t kBlockSize = BufferedOutput::kBlockSize;

  private:
    void write_out();
    [[noreturn]] void fail_write(int error_number);

    TemporaryFileTransaction m_transaction;
    BufferedOutput m_output;  // after the transaction: its blocks are written before the file goes
};

}  // namespace speedvane
