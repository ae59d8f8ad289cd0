/*
 * Opens and locks a point list, checks the paths around it, and at the end moves the finished
 * output files and the renamed list into place. The constructor makes the checks and creates the
 * temporary GPX file last; the caller then reads through reader(), writes through gpx(), calls
 * replace_gpx() once the content is complete, and rename_list_to_old() after that. The descriptor
 * in m_list carries the lock, and m_opened keeps what the list looked like at opening, so that
 * later checks can tell whether the path still names the same, unedited file.
 */
#include "conversion/point_list_files.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>
#if __has_include(<linux/fs.h>)
#include <linux/fs.h>
#include <sys/ioctl.h>
#endif

#include <cerrno>
#include <filesystem>
#include <system_error>

#include "common/failure.h"
#include "gpi/gpi_file.h"

namespace speedvane {
namespace {

namespace fs = std::filesystem;

std::string file_name_of(const std::string& path) {
    return fs::path(path).filename().string();
}

// Inode numbers repeat from one file system to another, so only device and inode together identify
// a file.
bool same_file(const struct stat& a, const struct stat& b) {
    return a.st_dev == b.st_dev && a.st_ino == b.st_ino;
}

// Files that no rename may replace or move: immutable or append-only (chattr +i, +a).
bool is_fixed_in_place(int descriptor) {
#ifdef FS_IOC_GETFLAGS
    int flags = 0;
    // A file system that knows no such flags fails the ioctl, which counts as not fixed; a rename
    // that is refused then reports its own error.
    return ::ioctl(descriptor, FS_IOC_GETFLAGS, &flags) == 0 &&
           (flags & (FS_IMMUTABLE_FL | FS_APPEND_FL)) != 0;
#else
    (void)descriptor;
    return false;
#endif
}

bool is_fixed_in_place(const std::string& path) {
    // O_NOFOLLOW makes a symbolic link fail to open rather than answer for its target, and
    // O_NONBLOCK keeps the open from waiting for a writer when the path is a FIFO.
    const int descriptor = ::open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    if (descriptor < 0) {
        return false;
    }
    const bool fixed = is_fixed_in_place(descriptor);
    ::close(descriptor);
    return fixed;
}

// Reads at offset 0 with pread, which leaves the descriptor's position alone for the reader opened
// on it afterwards. A list shorter than two bytes gives false.
bool starts_as_utf16(int descriptor) {
    unsigned char mark[2] = {};
    return ::pread(descriptor, mark, sizeof mark, 0) == 2 &&
           ((mark[0] == 0xFF && mark[1] == 0xFE) || (mark[0] == 0xFE && mark[1] == 0xFF));
}

}  // namespace

// If a check throws, the members already built are still destroyed, so m_list closes the file and
// the lock goes with it. m_old_name is computed from m_old_path, which therefore has to stay
// declared before it.
PointListFiles::PointListFiles(const std::string& fname, const std::string& gpx_path,
                               const std::string& gpi_path)
    : m_fname(fname),
      m_gpx_path(gpx_path),
      m_old_path(fname + ".old"),
      m_list_name(file_name_of(fname)),
      m_gpx_name(file_name_of(gpx_path)),
      m_gpi_path(gpi_path),
      m_old_name(file_name_of(m_old_path)) {
    // An flock lock belongs to the open file, so a child program that inherited the descriptor
    // could keep the list locked; O_CLOEXEC prevents that.
    m_list.value = ::open(fname.c_str(), O_RDONLY | O_CLOEXEC);
    if (m_list.value < 0) {
        // errno is copied first because building the message can change it.
        const int error_number = errno;
        if (error_number == ENOENT) {
            throw Failure(FailureKind::FileNotFound, "File not found: '" + m_list_name + "'");
        }
        throw Failure(FailureKind::AccessDenied, "Access denied: cannot open '" + m_list_name +
                                                     "': " + system_error_text(error_number));
    }
    // Another conversion holds the lock from its opening to its rename; a system without
    // such locks (some network file systems) converts without one.
    if (::flock(m_list.value, LOCK_EX | LOCK_NB) != 0 && errno == EWOULDBLOCK) {
        throw Failure(FailureKind::FileInUse,
                      "File in use: '" + m_list_name + "' is being converted by another Speedvane");
    }
    struct stat opened {};
    ::fstat(m_list.value, &opened);
    m_opened = {opened.st_dev, opened.st_ino, opened.st_size, opened.st_mtim};
    // The lock may have been had only once the copy that held it had renamed the list.
    check_list_unchanged("before it was converted");
    if (starts_as_utf16(m_list.value)) {
        throw Failure(FailureKind::InvalidCharacter,
                      "Invalid character: '" + m_list_name +
                          "' is UTF-16; save it as UTF-8 or Windows Western");
    }
    int error_number = 0;
    // The reader gets the locked descriptor, not the path, so it reads the very file that was
    // checked even if the path is given to another one meanwhile.
    if (!m_reader.open(m_list.value, error_number)) {
        throw Failure(FailureKind::AccessDenied, "Access denied: cannot open '" + m_list_name +
                                                     "': " + system_error_text(error_number));
    }
    check_output_path(m_gpx_path, m_gpx_name, "GPX");
    if (!m_gpi_path.empty()) {
        check_output_path(m_gpi_path, file_name_of(m_gpi_path), "GPI");
    }
    check_old_path();
    // Such a list can be read and converted, but its closing rename would fail with the new GPX
    // file already in place, so it is refused here.
    if (is_fixed_in_place(m_list.value)) {
        throw Failure(FailureKind::AccessDenied,
                      "Access denied: '" + m_list_name +
                          "' is immutable or append-only and cannot be renamed");
    }
    // Created last, so that a refusal above leaves no temporary file behind.
    m_gpx.emplace(m_gpx_path, m_gpx_name);
}

PointListFiles::Descriptor::~Descriptor() {
    // The value is still -1 when ::open failed and the constructor threw.
    if (value >= 0) {
        ::close(value);
    }
}

// Compares the path as it is now, the open file and the record in m_opened. An editor that saves
// by putting a new file in place changes the inode; a line appended in place keeps the inode but
// takes the size from, say, 1000 to 1020 bytes. The text in when ends the message's sentence.
void PointListFiles::check_list_unchanged(const char* when) const {
    struct stat now {};
    if (::stat(m_fname.c_str(), &now) != 0) {
        const int error_number = errno;
        if (error_number == ENOENT) {
            throw Failure(FailureKind::FileNotFound,
                          "File not found: '" + m_list_name + "' was removed " + when);
        }
        throw Failure(FailureKind::AccessDenied, "Access denied: cannot open '" + m_list_name +
                                                     "': " + system_error_text(error_number));
    }
    struct stat opened {};
    ::fstat(m_list.value, &opened);
    const bool same = now.st_dev == m_opened.device && now.st_ino == m_opened.inode &&
                      same_file(now, opened) && opened.st_size == m_opened.size &&
                      opened.st_mtim.tv_sec == m_opened.modified.tv_sec &&
                      opened.st_mtim.tv_nsec == m_opened.modified.tv_nsec;
    if (!same) {
        throw Failure(FailureKind::FileChanged,
                      "File changed: '" + m_list_name + "' changed " + when);
    }
}

void PointListFiles::check_output_path(const std::string& path, const std::string& name,
                                       const char* kind) const {
    std::error_code ec;
    // With an error code nothing is thrown: a path whose status cannot be found out counts as not
    // existing and passes, like a free one.
    const fs::file_status existing = fs::status(path, ec);
    if (!fs::exists(existing)) {
        return;
    }
    // Compared as files: a link to the list, or a second name of it, is the list too.
    if (fs::equivalent(m_fname, path, ec) && !ec) {
        // This happens to a list called "points.gpx": cutting four characters and adding ".gpx"
        // gives its own name back.
        throw Failure(FailureKind::InvalidArgument, "Invalid argument: '" + m_list_name +
                                                        "' would be overwritten by its " + kind +
                                                        " file");
    }
    if (fs::is_directory(existing)) {
        throw Failure(FailureKind::AccessDenied,
                      "Access denied: '" + name + "' is a folder, not a file");
    }
    // A rename needs write permission on the folder, not on the file it replaces, so a read-only
    // file would be replaced without complaint. Mode 0444 is refused here, 0644 passes.
    if ((existing.permissions() & fs::perms::owner_write) == fs::perms::none) {
        throw Failure(FailureKind::AccessDenied,
                      "Access denied: '" + name + "' is read-only and was not replaced");
    }
}

// Runs in the constructor and again before each later step, because the ".old" path can change
// while the list is converted.
void PointListFiles::check_old_path() const {
    struct stat old {};
    // lstat looks at a symbolic link itself, as rename would replace the link and not its target;
    // a link is thus refused below as no regular file, even when it points nowhere.
    if (::lstat(m_old_path.c_str(), &old) != 0) {
        const int error_number = errno;
        if (error_number == ENOENT) {
            return;
        }
        throw Failure(FailureKind::AccessDenied, "Access denied: '" + m_list_name +
                                                     "' cannot be renamed to '" + m_old_name +
                                                     "': " + system_error_text(error_number));
    }
    if (S_ISDIR(old.st_mode)) {
        throw Failure(FailureKind::FileAlreadyExists, "File already exists: '" + m_old_name +
                                                          "' is a folder and was left as it is");
    }
    if (!S_ISREG(old.st_mode)) {
        throw Failure(FailureKind::FileAlreadyExists,
                      "File already exists: '" + m_old_name +
                          "' is not a regular file and was left as it is");
    }
    struct stat opened {};
    ::fstat(m_list.value, &opened);
    if (same_file(old, opened)) {
        // A rename onto a second name of the same file does nothing at all.
        throw Failure(
            FailureKind::FileAlreadyExists,
            "File already exists: '" + m_old_name + "' is a second name of '" + m_list_name + "'");
    }
    if (is_fixed_in_place(m_old_path)) {
        throw Failure(FailureKind::AccessDenied,
                      "Access denied: '" + m_old_name +
                          "' is immutable or append-only and cannot be replaced");
    }
}

// Writing is finished before the checks, so that a change made to the list during the last writes
// is noticed too. Once the GPX file is committed, a failure no longer leaves everything as it was,
// so a failed GPI commit adds what is already in place to its description.
void PointListFiles::replace_gpx(gpi::GpiFile* gpi) {
    if (gpi != nullptr) {
        gpi->finish();
    }
    m_gpx->finish_writing(/*durable=*/false);
    check_list_unchanged("while it was converted");
    check_old_path();
    m_gpx->commit(/*durable=*/false);
    if (gpi != nullptr) {
        // Both files are complete on disk: what is left is a rename in the same folder.
        try {
            gpi->commit();
        } catch (const Failure& failure) {
            throw Failure(failure.kind(), failure.description() + "; '" + m_gpx_name +
                                              "' is in place and '" + m_list_name +
                                              "' kept its name");
        }
    }
    // Only the reader is done; rename_list_to_old() still needs m_list for its comparisons.
    m_reader.close();
}

void PointListFiles::rename_list_to_old() {
    const std::string what_is_left =
        "; '" + m_gpx_name + "' is complete and '" + m_list_name + "' kept its name";
    // Time has passed since replace_gpx() made these checks, so they are made again right before
    // the rename. The GPX file is in place by now, which each failure from here on has to say.
    try {
        check_list_unchanged("after its GPX file was written");
        check_old_path();
    } catch (const Failure& failure) {
        throw Failure(failure.kind(), failure.description() + what_is_left);
    }
    // One step: an earlier ".old" file is replaced, never deleted first.
    if (::rename(m_fname.c_str(), m_old_path.c_str()) != 0) {
        const int error_number = errno;
        throw Failure(FailureKind::AccessDenied,
                      "Access denied: cannot rename '" + m_list_name + "' to '" + m_old_name +
                          "': " + system_error_text(error_number) + what_is_left);
    }
}

}  // namespace speedvane
