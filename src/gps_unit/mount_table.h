#pragma once

#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

namespace speedvane::gps_unit {

// One mounted volume as the kernel's mount table lists it.
struct MountEntry {
    std::filesystem::path mount_point;
    std::string file_system;  // "vfat", "tmpfs", "fuse.gvfsd-fuse", ...
};

// The entries of a mount table in the form of /proc/self/mountinfo (proc(5)): per line a
// mount ID, a parent ID, major:minor, the root within the file system, the mount point, its
// options, optional fields up to a lone "-", then the file system type, the source and the
// super block's options. Blanks, tabs, line breaks and backslashes in the paths are written
// as three-digit octal escapes ("\040" for a blank), decoded here. A line that does not
// have that shape is skipped.
std::vector<MountEntry> read_mount_table(std::string_view mountinfo);

// Whether a file system can hold a unit's files: false for the kernel's own (proc, sysfs,
// cgroup, ...), for automount points (looking into one mounts it), and for network file
// systems, where a look at a server that went away hangs the search.
bool may_hold_a_unit(std::string_view file_system);

}  // namespace speedvane::gps_unit
