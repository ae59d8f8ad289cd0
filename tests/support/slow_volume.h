#pragma once

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <filesystem>
#include <mutex>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "gps_unit/search_calls.h"

namespace speedvane::testing {

// A volume that keeps the unit search waiting at its first look, as a sleeping device does
// while it spins up, until the test wakes it; every look elsewhere goes to the system. A test
// that never wakes it is not left hanging: the look gives up after a limit, and gave_up() tells.
class SlowVolume final : public gps_unit::SearchCalls {
  public:
    explicit SlowVolume(std::filesystem::path root,
                        std::chrono::seconds limit = std::chrono::seconds(10))
        : m_root(std::move(root)), m_limit(limit) {}

    // Whether the search is waiting on the volume now, or waited on it before.
    bool looked_at() const {
        const std::lock_guard lock(m_mutex);
        return m_looked_at;
    }
    bool gave_up() const {
        const std::lock_guard lock(m_mutex);
        return m_gave_up;
    }
    void wake() {
        {
            const std::lock_guard lock(m_mutex);
            m_awake = true;
        }
        m_woken.notify_all();
    }

    bool is_regular_file(const std::filesystem::path& file) override {
        wait_if_on_the_volume(file);
        return system().is_regular_file(file);
    }
    std::optional<platform::FileIdentity> identity(const std::filesystem::path& file) override {
        wait_if_on_the_volume(file);
        return system().identity(file);
    }
    std::string read_file(const std::filesystem::path& file, std::uint64_t max_bytes) override {
        wait_if_on_the_volume(file);
        return system().read_file(file, max_bytes);
    }
    std::vector<std::filesystem::path> folders_in(const std::filesystem::path& folder) override {
        wait_if_on_the_volume(folder);
        return system().folders_in(folder);
    }

  private:
    static gps_unit::SearchCalls& system() { return gps_unit::system_search_calls(); }

    void wait_if_on_the_volume(const std::filesystem::path& path) {
        const auto relative = path.lexically_relative(m_root);
        if (relative.empty() || *relative.begin() == "..") {
            return;
        }
        std::unique_lock lock(m_mutex);
        m_looked_at = true;
        if (!m_woken.wait_for(lock, m_limit, [this] { return m_awake; })) {
            m_gave_up = true;
            m_awake = true;
        }
    }

    std::filesystem::path m_root;
    std::chrono::seconds m_limit;
    mutable std::mutex m_mutex;
    std::condition_variable m_woken;
    bool m_looked_at = false;
    bool m_awake = false;
    bool m_gave_up = false;
};

}  // namespace speedvane::testing
