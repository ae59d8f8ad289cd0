#pragma once

#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <limits>
#include <memory>
#include <string>

namespace speedvane {

using FileHandle = std::unique_ptr<std::FILE, int (*)(std::FILE*)>;

// Opens a file to read, as the unit files and the settings file are read. Throws a
// FileNotFound or AccessDenied Failure whose description names display_name and the reason.
FileHandle open_for_reading(const std::filesystem::path& path, const std::string& display_name);

// Reads a small text file (the settings file) whole. Throws a FileNotFound, AccessDenied or
// ReadError Failure whose description names display_name and the reason; a file of more than
// max_bytes is a ReadError too, read no further than that, so that a huge file (or a device
// that never ends) costs no more memory than the largest file that is expected there.
std::string read_whole_file(const std::filesystem::path& path, const std::string& display_name,
                            std::uint64_t max_bytes = std::numeric_limits<std::uint64_t>::max());

}  // namespace speedvane
