// The places of a Linux system: the kernel's mount table of this process and the folder
// under which gvfs, the desktop's file system layer, mounts MTP units for the user.
#include <unistd.h>

#include "common/failure.h"
#include "common/whole_file.h"
#include "gps_unit/unit_search.h"

namespace speedvane::gps_unit {

UnitPlaces system_unit_places() {
    UnitPlaces places;
    try {
        // A few hundred bytes a mount: this allows tens of thousands.
        places.mount_table =
            read_whole_file("/proc/self/mountinfo", "/proc/self/mountinfo", 16 << 20);
    } catch (const Failure&) {
        places.mount_table.clear();
    }
    places.gvfs_folder = "/run/user/" + std::to_string(::getuid()) + "/gvfs";
    return places;
}

}  // namespace speedvane::gps_unit
