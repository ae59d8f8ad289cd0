#pragma once

#include <filesystem>
#include <string>

#include "platform/file_descriptor.h"

namespace speedvane {

// Holds the name of a list's GPX file (and with it the GPI name beside it) for one
// conversion, against a second running copy of the program that converts another list of the
// same output names (Fixed.csv here, Fixed.txt there): without it the two could each replace
// one file of the pair, leaving a GPX file from one list beside a GPI file from the other.
//
// The lock is an advisory lock (platform::try_lock_exclusively) of a hidden, empty file beside the
// output,
// ".<name>.lock", made when missing. The holder removes the file while it still holds the
// lock; whoever opened it before the removal finds, once it has the lock, that the name now
// names another file (or none) and starts again. A file left by a copy that was killed holds
// no lock and is taken over. A file system without such locks, and a name too long for the
// lock file's name, convert without one, as the list itself does.
class OutputNameLock {
  public:
    // Takes the lock for the output at target; display_name names it in the FileInUse Failure
    // thrown when another copy holds it. A folder that cannot take the lock file is reported
    // as the output file would be (AccessDenied, "cannot create").
    OutputNameLock(const std::filesystem::path& target, const std::string& display_name);
    ~OutputNameLock();
    OutputNameLock(const OutputNameLock&) = delete;
    OutputNameLock& operator=(const OutputNameLock&) = delete;

    // The lock file's path (empty while none is held), for the removal of what the program
    // leaves when it is stopped.
    const std::filesystem::path& path() const { return m_path; }

  private:
    std::filesystem::path m_path;
    platform::FileDescriptor m_file;
};

}  // namespace speedvane
