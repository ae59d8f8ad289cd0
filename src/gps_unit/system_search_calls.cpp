/*
 * Answers the search's questions from the real file system, turning a file system error into a
 * plain answer: false, no identity or a shorter list. Reading a file is the exception, as its
 * failure reaches the caller. The one shared object holds no state.
 */
#include <system_error>

#include "common/whole_file.h"
#include "gps_unit/search_calls.h"

namespace speedvane::gps_unit {

namespace {

class SystemSearchCalls final : public SearchCalls {
  public:
    bool is_regular_file(const std::filesystem::path& file) override {
        std::error_code error;
        return std::filesystem::is_regular_file(file, error);
    }

    std::optional<platform::FileIdentity> identity(const std::filesystem::path& file) override {
        int error_number = 0;
        return platform::identity_at(file, error_number);
    }

    std::string read_file(const std::filesystem::path& file, std::uint64_t max_bytes) override {
        return read_whole_file(file, file.string(), max_bytes);
    }

    std::vector<std::filesystem::path> folders_in(const std::filesystem::path& folder) override {
        std::vector<std::filesystem::path> folders;
        std::error_code error;
        // increment(error) is used because ++ could throw; a failure part-way ends the loop and
        // keeps the folders found so far.
        for (std::filesystem::directory_iterator entry(folder, error), end; !error && entry != end;
             entry.increment(error)) {
            // A separate error code, so an entry whose kind cannot be told is skipped without
            // ending the listing.
            std::error_code kind_error;
            if (entry->is_directory(kind_error)) {
                folders.push_back(entry->path());
            }
        }
        return folders;
    }
};

}  // namespace

SearchCalls& system_search_calls() {
    static SystemSearchCalls calls;
    return calls;
}

}  // namespace speedvane::gps_unit
