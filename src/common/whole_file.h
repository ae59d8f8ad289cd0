#pragma once

#include <filesystem>
#include <string>

namespace speedvane {

// Reads a small text file (a unit file, the settings file) whole. Throws a FileNotFound,
// AccessDenied or ReadError Failure whose description names display_name and the reason.
std::string read_whole_file(const std::filesystem::path& path, const std::string& display_name);

}  // namespace speedvane
