#pragma once

#include <filesystem>
#include <string>

#include "common/path_text.h"

namespace speedvane::gps_unit {

// A unit's folder or file as the messages about units name it: its UTF-8 text in single
// quotes.
inline std::string shown(const std::filesystem::path& path) {
    return "'" + utf8_from_path(path) + "'";
}

}  // namespace speedvane::gps_unit
