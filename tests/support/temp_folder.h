#pragma once

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#if defined(_WIN32)
#include <windows.h>
#else
#include <unistd.h>
#endif

namespace speedvane::testing {

// A fresh folder under the system's temporary folder, removed with everything in it.
class TempFolder {
  public:
    TempFolder() {
        std::random_device device;
        m_path = std::filesystem::temp_directory_path() /
                 ("speedvane-test-" + std::to_string(device()) + std::to_string(device()));
        std::filesystem::create_directories(m_path);
    }
    ~TempFolder() {
        std::error_code ec;
#if defined(_WIN32)
        // Windows removes no read-only file: a test's read-only files are made writable first.
        for (auto entry = std::filesystem::recursive_directory_iterator(m_path, ec);
             !ec && entry != std::filesystem::recursive_directory_iterator(); entry.increment(ec)) {
            std::filesystem::permissions(entry->path(), std::filesystem::perms::owner_write,
                                         std::filesystem::perm_options::add, ec);
        }
#endif
        std::filesystem::permissions(m_path, std::filesystem::perms::owner_all,
                                     std::filesystem::perm_options::add, ec);
        std::filesystem::remove_all(m_path, ec);
    }
    TempFolder(const TempFolder&) = delete;
    TempFolder& operator=(const TempFolder&) = delete;

    const std::filesystem::path& path() const {
        return m_path;
    }
    std::filesystem::path operator/(const std::string& name) const {
        return m_path / name;
    }

    void write(const std::string& name, const std::string& bytes) const {
        std::ofstream out(m_path / name, std::ios::binary);
        out << bytes;
    }

    // Empties the folder, so that the next use starts from the same state.
    void clear() const {
        for (const auto& entry : std::filesystem::directory_iterator(m_path)) {
            std::filesystem::remove_all(entry.path());
        }
    }

    // The names of the files in the folder, sorted, for "nothing else was left behind".
    std::string listing() const {
        std::vector<std::string> names;
        for (const auto& entry : std::filesystem::directory_iterator(m_path)) {
            names.push_back(entry.path().filename().string());
        }
        std::sort(names.begin(), names.end());
        std::string text;
        for (const auto& name : names) {
            text += name + "\n";
        }
        return text;
    }

  private:
    std::filesystem::path m_path;
};

inline std::string read_bytes(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

// Permission bits do not stop root, so tests of a refused write skip themselves as root.
inline bool running_as_root() {
#if defined(_WIN32)
    return false;  // an administrator is still refused a read-only file
#else
    return ::geteuid() == 0;
#endif
}

// Wine, which runs the Windows build's tests, differs from Windows in a few answers of its
// file system; the cases that meet them say so and skip there.
inline bool running_under_wine() {
#if defined(_WIN32)
    const HMODULE ntdll = GetModuleHandleW(L"ntdll.dll");
    return ntdll != nullptr && GetProcAddress(ntdll, "wine_get_version") != nullptr;
#else
    return false;
#endif
}

}  // namespace speedvane::testing
