#pragma once

#include <string>

#include "common/failure.h"

namespace speedvane {

// What a driver can do when the system refuses a file of a list's conversion (the list, its
// GPX or GPI file, its ".old" name), by the system's error number: ": copy the list into a
// folder of your own and convert the copy" where the folder or the disk may not be written.
// Empty where no advice fits; a full disk is advised on where the write fails.
std::string list_file_advice(int error_number);

// For a file that no rename may replace or move (chattr +i, +a): only root can clear that.
inline constexpr const char* kFixedInPlaceAdvice =
    ": clear that attribute first (chattr -i -a, as root)";

// The failure with that advice at the end of its description, by its system error.
Failure with_list_file_advice(const Failure& failure);

}  // namespace speedvane
