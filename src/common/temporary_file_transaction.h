#pragma once

#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "platform/file_descriptor.h"

namespace speedvane {

// What a replacement does with a target that is a symbolic link.
enum class LinkedTarget {
    // The link itself is replaced by the new file; the file it pointed to stays as it was, so
    // that a link planted at an output path never redirects the output onto another file.
    Replaced,
    // The file the link points to is replaced, and the link stays: the program's own files
    // (unit files, settings) that a user keeps elsewhere and links to.
    WrittenThrough,
};

// The file-system side of replacing a file safely: a new temporary file beside the target,
// which replaces the target by one rename only once it was completely written and closed.
// Until commit() succeeds the target is untouched; an abandoned transaction removes its
// temporary file.
//
// The new file takes the attributes of the regular file it replaces (its permission bits,
// owner and group where the system allows; on Windows its file attributes), so that a private
// file stays private. The temporary file is hidden and named after the target
// (".<name>.<12 hex digits>.tmp", the name cut short where the whole would not fit in a file
// name); it is locked while it is written, so that one left behind by a save that was killed
// is told from one still being written: such leftovers of the same target are removed when
// the next transaction starts.
class TemporarySweep;

class TemporaryFileTransaction {
  public:
    // Creates the temporary file. display_name names the target in failure descriptions.
    // Throws an AccessDenied Failure when the folder cannot take a new file. sweep: where
    // the leftovers of earlier transactions were looked for already (a batch run's); none:
    // the folder is looked at now.
    TemporaryFileTransaction(std::filesystem::path target, std::string display_name,
                             LinkedTarget linked = LinkedTarget::Replaced,
                             TemporarySweep* sweep = nullptr);
    ~TemporaryFileTransaction();
    TemporaryFileTransaction(const TemporaryFileTransaction&) = delete;
    TemporaryFileTransaction& operator=(const TemporaryFileTransaction&) = delete;

    // The temporary file open for writing, until close_written().
    platform::NativeFile file() const { return m_file.get(); }

    // Closes the written temporary file, optionally forcing its data to disk first (durable).
    // Throws a WriteError Failure; the transaction is then abandoned.
    void close_written(bool durable);

    // Renames the closed temporary file onto the target. Throws an AccessDenied Failure; the
    // transaction is then abandoned and the target left as it was.
    void commit();

    // Removes the temporary file (unless committed); the target stays as it was.
    void abandon() noexcept;

    // Abandons the transaction and throws the WriteError Failure of a write that failed.
    [[noreturn]] void fail_write(int error_number);

    bool is_open() const { return static_cast<bool>(m_file); }
    // The path that commit() replaces: the target, or the file its link points to.
    const std::filesystem::path& target_path() const { return m_target; }
    const std::filesystem::path& temporary_path() const { return m_temporary; }
    const std::string& display_name() const { return m_display_name; }

  private:
    void create_temporary();

    std::filesystem::path m_target;
    std::filesystem::path m_temporary;
    std::string m_display_name;
    platform::FileDescriptor m_file;
    platform::FileDescriptor m_lock;  // holds the temporary file's lock until it is renamed
    bool m_committed = false;
};

// A fresh path for a temporary file beside target, in the form the removal below knows
// (".<name>.<12 hex digits>.tmp"). A writer of its own (a copy onto a GPS unit) that creates
// the file exclusively and holds its lock (platform/file_lock.h) while it writes gets its
// leftovers removed the same way.
std::filesystem::path new_temporary_path(const std::filesystem::path& target);

// The temporary files that a transaction leaves beside target when it is killed while
// writing, and that no running transaction holds, are removed. Returns how many were.
std::size_t remove_abandoned_temporaries(const std::filesystem::path& target) noexcept;

// The same removal for the many targets of one run: each folder is listed once, at its first
// target, and every later target of that folder takes its leftovers from that listing, so
// that a run of n lists in one folder costs one listing instead of n, and its time grows with
// n instead of n squared (bench/README.md). A leftover made after the listing waits for the
// next run.
class TemporarySweep {
  public:
    std::size_t remove_for(const std::filesystem::path& target) noexcept;

  private:
    // For each target name as it stands in temporary names: its leftovers.
    using Found = std::map<std::filesystem::path::string_type, std::vector<std::filesystem::path>>;
    static Found look_at(const std::filesystem::path& folder);

    std::map<std::filesystem::path, Found> m_folders;
};

}  // namespace speedvane
