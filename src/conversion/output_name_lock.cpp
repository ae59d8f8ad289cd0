#include "conversion/output_name_lock.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "common/failure.h"
#include "common/file_names.h"
#include "common/path_text.h"

namespace speedvane {

OutputNameLock::OutputNameLock(const std::filesystem::path& target,
                               const std::string& display_name) {
    const std::filesystem::path path =
        target.parent_path() / path_from_utf8("." + file_name_in(target) + ".lock");
    // A few rounds are plenty: each one is lost only to a holder that removed the file between
    // its opening and its lock here.
    for (int attempt = 0; attempt < 64; ++attempt) {
        const int descriptor =
            ::open(path.c_str(), O_RDWR | O_CREAT | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC, 0600);
        if (descriptor < 0) {
            const int error_number = errno;
            if (error_number == ENAMETOOLONG) {
                return;
            }
            throw Failure(FailureKind::AccessDenied, "Access denied: cannot create '" +
                                                         display_name +
                                                         "': " + system_error_text(error_number));
        }
        if (::flock(descriptor, LOCK_EX | LOCK_NB) != 0) {
            const int error_number = errno;
            ::close(descriptor);
            if (error_number == EWOULDBLOCK) {
                throw Failure(
                    FailureKind::FileInUse,
                    "File in use: '" + display_name + "' is being written by another Speedvane");
            }
            return;  // no such locks here
        }
        struct stat opened {};
        struct stat named {};
        if (::fstat(descriptor, &opened) == 0 && ::lstat(path.c_str(), &named) == 0 &&
            opened.st_dev == named.st_dev && opened.st_ino == named.st_ino) {
            if (!S_ISREG(opened.st_mode)) {
                ::close(descriptor);
                throw Failure(FailureKind::AccessDenied,
                              "Access denied: cannot create '" + display_name + "': '" +
                                  path.filename().string() + "' is not a regular file");
            }
            m_path = path;
            m_descriptor = descriptor;
            return;
        }
        ::close(descriptor);
    }
    throw Failure(FailureKind::FileInUse,
                  "File in use: '" + display_name + "' is being written by another Speedvane");
}

OutputNameLock::~OutputNameLock() {
    if (m_descriptor >= 0) {
        // Removed while held: see the class comment.
        ::unlink(m_path.c_str());
        ::close(m_descriptor);
    }
}

}  // namespace speedvane
