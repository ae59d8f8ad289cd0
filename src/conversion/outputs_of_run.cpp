/*
 * Keys each output by device and index, read afresh from its path on every call, so the file must
 * exist when it is recorded or looked up.
 */
#include "conversion/outputs_of_run.h"

#include <optional>

#include "platform/file_identity.h"

namespace speedvane {
namespace {

std::optional<std::pair<std::uint64_t, std::uint64_t>> file_at(const std::filesystem::path& path) {
    int error_number = 0;
    const auto identity = platform::identity_at(path, error_number);
    if (!identity) {
        return std::nullopt;
    }
    return std::pair<std::uint64_t, std::uint64_t>{identity->device, identity->index};
}

}  // namespace

const std::string* OutputsOfRun::list_that_wrote(const std::filesystem::path& path) const {
    const auto file = file_at(path);
    if (!file) {
        return nullptr;
    }
    const auto found = m_written.find(*file);
    // Points into the map: recording the same file again changes this text.
    return found == m_written.end() ? nullptr : &found->second;
}

void OutputsOfRun::record(const std::filesystem::path& path, const std::string& list_name) {
    // A file without a readable identity is skipped silently.
    if (const auto file = file_at(path)) {
        m_written[*file] = list_name;
    }
}

}  // namespace speedvane
