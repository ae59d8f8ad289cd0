#pragma once

#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "gps_unit/gps_unit.h"
#include "gps_unit/search_calls.h"
#include "platform/path_argument.h"

namespace speedvane::gps_unit {

// Where the search looks, passed in so that tests give their own: the text of the mount table
// (/proc/self/mountinfo), the folder under which the desktop mounts units that speak MTP
// (/run/user/UID/gvfs), and roots of volumes known otherwise (a system without a mount table
// lists its drives here).
struct UnitPlaces {
    std::string mount_table;
    std::filesystem::path gvfs_folder;
    std::vector<std::filesystem::path> volumes;
};

// A volume that holds Garmin/GarminDevice.xml but cannot be used, and why, in one line.
struct UnusableVolume {
    std::filesystem::path root;
    std::string reason;
};

struct FoundUnits {
    std::vector<GpsUnit> units;
    std::vector<UnusableVolume> unusable;
};

// Every unit connected: each mount point of the mount table whose file system may hold one,
// the volumes, then each folder under the gvfs folder and each storage folder directly inside
// it (an MTP unit shows its storages, such as "Internal Storage", as folders), in that order. A
// volume mounted at several places is found once, at the first. Every look at a volume goes
// through calls; a slow device makes the search slow, never wrong.
FoundUnits find_units(const UnitPlaces& places, SearchCalls& calls = system_search_calls());

// The unit whose root the user named; a path to its Garmin folder itself is taken too. Throws
// a Failure (FileNotFound when the folder holds no Garmin/GarminDevice.xml, InvalidArgument or
// a read failure otherwise) whose description is one line naming the folder and the reason.
GpsUnit read_unit(const std::filesystem::path& root);
// A text would be read in the 8-bit code page on Windows: paths only (platform/path_argument.h).
template <platform::Text T>
GpsUnit read_unit(const T&) = delete;

// The places of this system: /proc/self/mountinfo (empty when it cannot be read) and
// /run/user/UID/gvfs of the user running the program.
UnitPlaces system_unit_places();

}  // namespace speedvane::gps_unit
