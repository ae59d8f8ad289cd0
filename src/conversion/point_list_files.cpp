/*
 * Holds one point list from its opening until it has been renamed to its ".old" name. The
 * constructor opens, locks and checks the list and starts the reader that hands out its lines.
 * convert_point_list calls check_before_replacing when its outputs are finished but not yet in
 * place, and rename_list_to_old once they are. Both calls compare the file now found under the
 * list's name with the identity recorded at opening, so one object has to last the whole
 * conversion. What stands in the way is thrown as a Failure whose text names the file and, mostly,
 * what the user can do.
 */
#include "conversion/point_list_files.h"

#include <cerrno>
#include <system_error>

#include "common/failure.h"
#include "common/file_names.h"
#include "common/path_text.h"
#include "conversion/list_file_advice.h"
#include "platform/atomic_replace.h"
#include "platform/file_identity.h"
#include "platform/file_lock.h"
#include "platform/kept_attributes.h"

namespace speedvane {
namespace {

// Looks for a byte order mark in either byte order, FF FE or FE FF. A list of no bytes or one byte
// gives a count other than 2 and so false, and UTF-16 text without a mark is not recognised here.
bool starts_as_utf16(platform::NativeFile file) {
    unsigned char mark[2] = {};
    return platform::read_at(file, mark, sizeof mark, 0) == 2 &&
           ((mark[0] == 0xFF && mark[1] == 0xFE) || (mark[0] == 0xFE && mark[1] == 0xFF));
}

}  // namespace

// The ".old" is added to the whole name, not put in place of the extension: "Fixed.csv" becomes
// "Fixed.csv.old". m_old_name is made from m_old_path, so the class must declare m_old_path first,
// whatever the order written here. A check that throws leaves no object behind, so whoever has one
// has a list that passed them all.
PointListFiles::PointListFiles(const std::string& fname, std::string list_name)
    : m_fname(path_from_utf8(fname)),
      m_old_path(path_from_utf8(fname + ".old")),
      m_list_name(std::move(list_name)),
      m_old_name(readable_file_name(file_name_in(m_old_path))) {
    int error_number = 0;
    m_list.reset(platform::open_for_reading(m_fname, error_number));
    if (!m_list) {
        if (error_number == ENOENT) {
            throw Failure::because(FailureKind::FileNotFound,
                                   "'" + m_list_name + "' is not there: check its name and folder");
        }
        throw Failure::because(FailureKind::AccessDenied, "cannot open '" + m_list_name + "': " +
                                                              system_error_text(error_number) +
                                                              list_file_advice(error_number));
    }
    // Asked of the open file, not of its path, so the answer is about the very file that will be
    // read even if the name has moved to another since. A folder can get this far because some
    // systems let one be opened for reading.
    switch (platform::kind_of(m_list.get())) {
        case platform::EntryKind::RegularFile:
            break;
        case platform::EntryKind::Folder:
            throw Failure::because(FailureKind::AccessDenied,
                                   "cannot open '" + m_list_name +
                                       "': " + system_error_text(EISDIR) +
                                       ": choose the lists in that folder, not the folder");
        default:
            // A pipe, a device, a terminal: nothing to rename, and perhaps no end to read.
            throw Failure::because(FailureKind::InvalidArgument,
                                   "'" + m_list_name +
                                       "' is not a regular file: save the points into a file "
                                       "and convert that");
    }
    // Another conversion holds the lock from its opening to its rename; a system without
    // such locks (some network file systems) converts without one.
    if (platform::try_lock_exclusively(m_list.get()) == platform::LockOutcome::HeldElsewhere) {
        throw Failure::because(FailureKind::FileInUse,
                               "'" + m_list_name +
                                   "' is being converted by another Speedvane: wait until it is "
                                   "done");
    }
    // The state that later checks measure against, so it has to be set before the first
    // check_list_unchanged.
    m_opened = platform::identity_of(m_list.get()).value_or(platform::FileIdentity{});
    // The lock may have been had only once the copy that held it had renamed the list.
    check_list_unchanged("before it was converted");
    // Refused for the whole file before a line is read, so that the message can name the encoding
    // rather than a bad character in some line.
    if (starts_as_utf16(m_list.get())) {
        throw Failure::because(
            FailureKind::InvalidCharacter,
            "'" + m_list_name + "' is UTF-16; save it as UTF-8 or Windows Western");
    }
    // The reader works on the file already locked and checked instead of opening the path again,
    // which might find another file by now.
    if (!m_reader.open(m_list.get(), error_number)) {
        throw Failure::because(FailureKind::AccessDenied, "cannot open '" + m_list_name + "': " +
                                                              system_error_text(error_number) +
                                                              list_file_advice(error_number));
    }
    // The rename comes last, but what would prevent it is looked for now, before any output is
    // made. The later calls repeat this check because the folder may change during the conversion.
    check_old_path();
    if (platform::is_fixed_in_place(m_list.get())) {
        throw Failure::because(FailureKind::AccessDenied,
                               "'" + m_list_name +
                                   "' is immutable or append-only and cannot be renamed" +
                                   kFixedInPlaceAdvice);
    }
}

// The word or phrase in when ends the message, as in "'a.csv' was removed while it was converted".
void PointListFiles::check_list_unchanged(const char* when) const {
    int error_number = 0;
    const std::optional<platform::FileIdentity> now = platform::identity_at(m_fname, error_number);
    if (!now) {
        if (error_number == ENOENT) {
            throw Failure::because(FailureKind::FileNotFound,
                                   "'" + m_list_name + "' was removed " + when);
        }
        throw Failure::because(FailureKind::AccessDenied, "cannot open '" + m_list_name + "': " +
                                                              system_error_text(error_number) +
                                                              list_file_advice(error_number));
    }
    const std::optional<platform::FileIdentity> opened = platform::identity_of(m_list.get());
    // The path must still lead to the recorded file, and that file must not have been altered. A
    // program that saves by putting a new file under the name fails same_file_as; one that writes
    // into the file itself is left for unchanged_since to notice. An open file whose identity
    // cannot be read counts as changed.
    const bool same = now->same_file_as(m_opened) && opened && now->same_file_as(*opened) &&
                      opened->unchanged_since(m_opened);
    if (!same) {
        throw Failure::because(FailureKind::FileChanged,
                               "'" + m_list_name + "' changed " + when +
                                   ": convert it again once nothing else writes to it");
    }
}

// Returns quietly when the ".old" name is free or belongs to an ordinary file that the rename may
// replace.
void PointListFiles::check_old_path() const {
    int error_number = 0;
    const platform::EntryKind kind = platform::entry_kind_at(m_old_path, error_number);
    // Tested ahead of error_number, so a number that came with a missing entry does not count as a
    // failure.
    if (kind == platform::EntryKind::Missing) {
        return;
    }
    if (error_number != 0) {
        throw Failure::because(FailureKind::AccessDenied,
                               "'" + m_list_name + "' cannot be renamed to '" + m_old_name +
                                   "': " + system_error_text(error_number) +
                                   list_file_advice(error_number));
    }
    if (kind == platform::EntryKind::Folder) {
        throw Failure::because(FailureKind::FileAlreadyExists,
                               "'" + m_old_name +
                                   "' is a folder and was left as it is: rename or move that "
                                   "folder");
    }
    if (kind != platform::EntryKind::RegularFile) {
        throw Failure::because(FailureKind::FileAlreadyExists,
                               "'" + m_old_name +
                                   "' is not a regular file and was left as it is: rename or "
                                   "move it");
    }
    const std::optional<platform::FileIdentity> old =
        platform::entry_identity_at(m_old_path, error_number);
    const std::optional<platform::FileIdentity> opened = platform::identity_of(m_list.get());
    // POSIX rename reports success in this case, so its result would not show that the list still
    // has its old name. If either identity cannot be read, the comparison is passed over.
    if (old && opened && old->same_file_as(*opened)) {
        // A rename onto a second name of the same file does nothing at all.
        throw Failure::because(FailureKind::FileAlreadyExists,
                               "'" + m_old_name + "' is a second name of '" + m_list_name +
                                   "': delete that name (the list keeps its own)");
    }
    if (platform::is_fixed_in_place(m_old_path)) {
        throw Failure::because(FailureKind::AccessDenied,
                               "'" + m_old_name +
                                   "' is immutable or append-only and cannot be replaced" +
                                   kFixedInPlaceAdvice);
    }
}

// Must run before the outputs are committed: a throw here still leaves the earlier output files in
// place. It closes the reader, so the last line must have been read, while m_list stays open for
// the identity checks of rename_list_to_old.
void PointListFiles::check_before_replacing() {
    check_list_unchanged("while it was converted");
    check_old_path();
    m_reader.close();
}

// The outputs are already in place and are not taken back, so a failure here also tells the user
// that the GPX file is complete and only the rename is lacking.
void PointListFiles::rename_list_to_old(const std::string& gpx_name) {
    const std::string what_is_left =
        "; '" + gpx_name + "' is complete and '" + m_list_name + "' kept its name";
    // Covers the two checks alone: the rename's own failure below adds what_is_left itself, and
    // inside this block it would get the text twice.
    try {
        check_list_unchanged("after its GPX file was written");
        check_old_path();
    } catch (const Failure& failure) {
        throw failure.with_more(what_is_left);
    }
    // One step: an earlier ".old" file is replaced, never deleted first.
    if (const int error_number = platform::replace_by_rename(m_fname, m_old_path)) {
        throw Failure::because(FailureKind::AccessDenied,
                               "cannot rename '" + m_list_name + "' to '" + m_old_name +
                                   "': " + system_error_text(error_number) +
                                   list_file_advice(error_number) + what_is_left);
    }
}

}  // namespace speedvane
