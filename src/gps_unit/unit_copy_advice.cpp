#include "gps_unit/unit_copy_advice.h"

#include <cerrno>

namespace speedvane::gps_unit {

std::string unit_copy_advice(int error_number) {
    switch (error_number) {
        case EROFS:
            // A memory card's lock switch, or a unit the system mounted read-only after an
            // error on its file system.
            return ": unlock the unit's memory card or connect the unit again, then copy the GPI "
                   "file into its POI folder";
        case EACCES:
        case EPERM:
            // A unit mounted for another user, or a POI folder made read-only.
            return ": the POI folder may not be written by you: copy the GPI file into it as a "
                   "user who may";
        case EIO:
        case ENODEV:
        case ENXIO:
            // A cable pulled or a card failing half-way.
            return ": check the unit's cable and memory card and connect it again, then copy the "
                   "GPI file into its POI folder";
        case ENOSPC:
            // Room the unit reported that its file system did not have after all.
            return ": make room on the unit, then copy the GPI file into its POI folder";
        default:
            return {};
    }
}

}  // namespace speedvane::gps_unit
