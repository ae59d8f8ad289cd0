/*
 * Turns the kernel's mount table text into mount points with their file system types, and tells by
 * type name which file systems to leave alone. read_mount_table cuts the text into lines,
 * fields_of cuts a line at its blanks, and only then does decoded undo the escapes, since a
 * decoded blank would otherwise split a path.
 */
#include "gps_unit/mount_table.h"

#include <array>

namespace speedvane::gps_unit {

namespace {

// An escape is a backslash and three octal digits, the first at most 3 so that the value fits a
// byte: "\040" gives 0 * 64 + 4 * 8 + 0 = 32, a blank. Anything else is copied as it stands.
std::string decoded(std::string_view field) {
    std::string out;
    out.reserve(field.size());
    for (std::size_t i = 0; i < field.size(); ++i) {
        if (field[i] == '\\' && i + 3 < field.size()) {
            const char a = field[i + 1];
            const char b = field[i + 2];
            const char c = field[i + 3];
            if (a >= '0' && a <= '3' && b >= '0' && b <= '7' && c >= '0' && c <= '7') {
                out += static_cast<char>((a - '0') * 64 + (b - '0') * 8 + (c - '0'));
                i += 3;
                continue;
            }
        }
        out += field[i];
    }
    return out;
}

// The fields of one line, split at blanks.
std::vector<std::string_view> fields_of(std::string_view line) {
    std::vector<std::string_view> fields;
    std::size_t at = 0;
    while (at < line.size()) {
        std::size_t end = line.find(' ', at);
        if (end == std::string_view::npos) {
            end = line.size();
        }
        // Runs of blanks give no empty field, which is why read_mount_table may call front() on a
        // field unchecked.
        if (end > at) {
            fields.push_back(line.substr(at, end - at));
        }
        at = end + 1;
    }
    return fields;
}

}  // namespace

std::vector<MountEntry> read_mount_table(std::string_view mountinfo) {
    std::vector<MountEntry> entries;
    std::size_t at = 0;
    while (at < mountinfo.size()) {
        std::size_t end = mountinfo.find('\n', at);
        if (end == std::string_view::npos) {
            end = mountinfo.size();
        }
        const std::vector<std::string_view> fields = fields_of(mountinfo.substr(at, end - at));
        at = end + 1;
        // Six fields up to the options, then optional fields ended by "-", then the type.
        constexpr std::size_t kMountPoint = 4;
        constexpr std::size_t kFirstOptional = 6;
        if (fields.size() <= kFirstOptional) {
            continue;
        }
        // The number of optional fields varies. With none, "-" is field 6 and the type field 7;
        // with "shared:1 master:2" they are fields 8 and 9.
        std::size_t separator = kFirstOptional;
        while (separator < fields.size() && fields[separator] != "-") {
            ++separator;
        }
        // True when the line has no "-" or nothing after it.
        if (separator + 1 >= fields.size() || fields[kMountPoint].front() != '/') {
            continue;
        }
        entries.push_back(MountEntry{decoded(fields[kMountPoint]), decoded(fields[separator + 1])});
    }
    return entries;
}

bool may_hold_a_unit(std::string_view file_system) {
    // Names are compared exactly, and a type not listed is allowed. The size must follow the list:
    // with too large a number, the spare entries are empty and match an empty type name.
    static constexpr std::array<std::string_view, 27> kNever = {
        "autofs",
        "binfmt_misc",
        "bpf",
        "cgroup",
        "cgroup2",
        "configfs",
        "debugfs",
        "devpts",
        "efivarfs",
        "fusectl",
        "hugetlbfs",
        "mqueue",
        "nsfs",
        "proc",
        "pstore",
        "securityfs",
        "selinuxfs",
        "sysfs",
        "tracefs",
        "rpc_pipefs",
        "nfs",
        "nfs4",
        "cifs",
        "smb3",
        "fuse.sshfs",
        "9p",
        // The desktop's own mounts: their folders are searched one by one instead.
        "fuse.gvfsd-fuse",
    };
    for (std::string_view never : kNever) {
        if (file_system == never) {
            return false;
        }
    }
    return true;
}

}  // namespace speedvane::gps_unit
