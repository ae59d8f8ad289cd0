#pragma once

#include <filesystem>
#include <optional>
#include <string>

#include "conversion/padded_line.h"
#include "platform/file_descriptor.h"
#include "platform/file_identity.h"

namespace speedvane {

// The point list of one conversion and the name it is renamed to, kept safe from a second
// copy of the program and from changes made underneath it. Its output files are
// ListOutputs'.
//
// - Only a regular file is converted: the list is opened without waiting (a pipe with no
//   writer, a device) and refused before anything is read when it is anything else, so that
//   neither /dev/stdin nor /dev/zero is read, given an output or renamed.
// - The list is opened once and holds an advisory lock for the whole conversion, so that a
//   second conversion of the same list fails at once and changes nothing. The list is known
//   by its device and file number (inode, file index) from then on, not by its path.
// - Before anything is written, the ".old" path is checked: free or a regular file other
//   than the list.
// - The outputs replace their earlier files only while the path still names the list as it
//   was opened, unchanged (check_before_replacing()); the list then becomes its ".old" file
//   in one rename, which replaces an earlier ".old" file. Nothing is ever deleted that the
//   rename does not replace.
//
// Every failure is thrown as a Failure whose description names the file and says what is
// left.
class PointListFiles {
  public:
    // Opens and locks the list fname and checks the ".old" path. list_name names the list in
    // descriptions.
    PointListFiles(const std::string& fname, std::string list_name);
    PointListFiles(const PointListFiles&) = delete;
    PointListFiles& operator=(const PointListFiles&) = delete;

    PaddedLineReader& reader() { return m_reader; }

    // The list has been read: it is still the file it was when opened, unchanged, and the
    // ".old" path can still take it. Closes the reader.
    void check_before_replacing();

    // Renames the list to fname + ".old", replacing an earlier file of that name. gpx_name,
    // the list's GPX file in place already, is named in a failure's description.
    void rename_list_to_old(const std::string& gpx_name);

  private:
    void check_old_path() const;
    // The path still names the list as it was opened, unchanged.
    void check_list_unchanged(const char* when) const;

    std::filesystem::path m_fname;
    std::filesystem::path m_old_path;
    std::string m_list_name;
    std::string m_old_name;
    // Members go in reverse order: the reader, then the lock.
    platform::FileDescriptor m_list;  // closing it lets the lock go
    platform::FileIdentity m_opened;
    PaddedLineReader m_reader;
};

}  // namespace speedvane
