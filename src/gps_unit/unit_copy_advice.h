#pragma once

#include <string>

namespace speedvane::gps_unit {

// What a driver can do when the unit refuses the copy of a GPI file, by the system's error
// number, as ": ..." for the end of the reason. Each advice ends with copying the file by
// hand: the list is already converted and renamed, and its GPI file stays beside it. Empty
// where no advice fits.
std::string unit_copy_advice(int error_number);

}  // namespace speedvane::gps_unit
