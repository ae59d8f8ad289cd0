#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "platform/file_identity.h"

namespace speedvane::gps_unit {

// What the search for units asks of the file system, passed in so that tests can give a
// volume that answers slowly, as a sleeping or failing device does. Each call may block for as
// long as the device takes; none throws but read_file.
class SearchCalls {
  public:
    virtual ~SearchCalls() = default;

    // Whether file is a regular file, links followed; false also when it cannot be told.
    virtual bool is_regular_file(const std::filesystem::path& file) = 0;
    // The identity of file, links followed; none when the system cannot tell it.
    virtual std::optional<platform::FileIdentity> identity(const std::filesystem::path& file) = 0;
    // The file's bytes, at most max_bytes of them; throws a Failure whose description names the
    // file and the reason (as read_whole_file does).
    virtual std::string read_file(const std::filesystem::path& file, std::uint64_t max_bytes) = 0;
    // The folders directly inside folder, links followed; none when it cannot be listed.
    virtual std::vector<std::filesystem::path> folders_in(const std::filesystem::path& folder) = 0;
};

// The calls of this system (std::filesystem and the platform layer).
SearchCalls& system_search_calls();

}  // namespace speedvane::gps_unit
