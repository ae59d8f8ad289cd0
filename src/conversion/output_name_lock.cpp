#include "conversion/output_name_lock.h"

#include <cerrno>

#include "common/failure.h"
#include "common/file_names.h"
#include "common/path_text.h"
#include "platform/atomic_replace.h"
#include "platform/file_identity.h"
#include "platform/file_lock.h"

namespace speedvane {
namespace {

// The lock file at path, made when missing; kNoFile with error set on failure.
platform::NativeFile open_lock_file(const std::filesystem::path& path, int& error) {
    platform::NativeFile file = platform::create_new_file(path, /*private_file=*/true, error);
    if (file == platform::kNoFile && error == EEXIST) {
        error = 0;
        file = platform::open_entry_no_follow(path, error);
    }
    return file;
}

}  // namespace

OutputNameLock::OutputNameLock(const std::filesystem::path& target,
                               const std::string& display_name) {
    const std::filesystem::path path =
        target.parent_path() / path_from_utf8("." + file_name_in(target) + ".lock");
    const auto in_use = [&] {
        return Failure::because(FailureKind::FileInUse,
                                "'" + display_name +
                                    "' is being written by another Speedvane: wait until it is "
                                    "done");
    };
    // Each round is lost only to a holder that removed the file between its opening here and
    // its lock: a few are plenty.
    for (int attempt = 0; attempt < 64; ++attempt) {
        int error_number = 0;
        platform::FileDescriptor file(open_lock_file(path, error_number));
        if (!file) {
            if (error_number == ENOENT) {
                continue;  // removed between the two opens: the next round makes it
            }
            if (error_number == ENAMETOOLONG) {
                return;
            }
            throw Failure::because(
                FailureKind::AccessDenied,
                "cannot create '" + display_name + "': " + system_error_text(error_number))
                .with_system_error(error_number);
        }
        switch (platform::try_lock_exclusively(file.get())) {
            case platform::LockOutcome::Locked:
                break;
            case platform::LockOutcome::HeldElsewhere:
                throw in_use();
            case platform::LockOutcome::Unsupported:
                return;
        }
        const auto opened = platform::identity_of(file.get());
        const auto named = platform::entry_identity_at(path, error_number);
        if (opened && named && opened->same_file_as(*named)) {
            if (platform::kind_of(file.get()) != platform::EntryKind::RegularFile) {
                throw Failure::because(FailureKind::AccessDenied,
                                       "cannot create '" + display_name + "': '" +
                                           readable_file_name(file_name_in(path)) +
                                           "' is not a regular file: rename or move it");
            }
            m_path = path;
            m_file = std::move(file);
            return;
        }
    }
    throw in_use();
}

OutputNameLock::~OutputNameLock() {
    if (m_file) {
        // Removed while held: see the class comment.
        platform::remove_file(m_path);
    }
}

}  // namespace speedvane
