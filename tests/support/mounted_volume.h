/*
 * Mounts a tmpfs of limited size on a folder in the constructor and detaches it in the destructor.
 * A refused mount throws nothing: its reason is kept as text, so a test asks mounted() before it
 * relies on the volume.
 */
#pragma once

#include <sys/mount.h>

#include <cerrno>
#include <filesystem>
#include <string>
#include <system_error>

namespace speedvane::testing {

// A tmpfs mounted for the test's lifetime, unmounted when the test ends, also when it failed.
class MountedVolume {
  public:
    MountedVolume(const std::filesystem::path& point, std::size_t kibibytes) : m_point(point) {
        std::filesystem::create_directories(point);
        const std::string options = "size=" + std::to_string(kibibytes) + "k,mode=0755";
        if (::mount("speedvane-unit", point.c_str(), "tmpfs", 0, options.c_str()) == 0) {
            m_mounted = true;
        } else {
            m_error = std::generic_category().message(errno);
        }
    }
    ~MountedVolume() {
        // A mount that failed leaves nothing of this object's to detach; unmounting regardless
        // could take away another mount at the same point.
        if (m_mounted) {
            ::umount2(m_point.c_str(), MNT_DETACH);
        }
    }
    MountedVolume(const MountedVolume&) = delete;
    MountedVolume& operator=(const MountedVolume&) = delete;

    bool mounted() const { return m_mounted; }
    const std::string& error() const { return m_error; }
    bool make_read_only() {
        return ::mount(nullptr, m_point.c_str(), nullptr, MS_REMOUNT | MS_RDONLY, nullptr) == 0;
    }

  private:
    std::filesystem::path m_point;
    bool m_mounted = false;
    std::string m_error;
};

}  // namespace speedvane::testing
