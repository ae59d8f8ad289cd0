#include "gps_unit/unit_copy.h"

#include <algorithm>
#include <climits>
#include <cstdint>
#include <system_error>

#include "common/failure.h"
#include "common/temporary_file_transaction.h"
#include "common/whole_file.h"
#include "gpi/creation_time.h"
#include "gps_unit/poi_creation_times.h"
#include "gps_unit/unit_copy_advice.h"

namespace speedvane::gps_unit {

namespace {

// The largest file a GPI record's lengths can describe.
constexpr std::uint64_t kMaxGpiFile = UINT32_MAX;

std::string kibibytes(std::uint64_t bytes) {
    return std::to_string((bytes + 1023) / 1024) + " KiB";
}

bool inside(const std::filesystem::path& path, const std::filesystem::path& root) {
    auto [root_end, path_at] = std::mismatch(root.begin(), root.end(), path.begin(), path.end());
    return root_end == root.end();
}

// The POI folder, made sure to lie within the unit's root also where a part of it is a
// symbolic link (a unit formatted with a Linux file system, or a folder planted there).
void check_within_root(const GpsUnit& unit, const std::filesystem::path& folder) {
    std::error_code error;
    const std::filesystem::path root = std::filesystem::weakly_canonical(unit.root, error);
    const std::filesystem::path real = std::filesystem::weakly_canonical(folder, error);
    if (error || !inside(real, root)) {
        throw Failure(FailureKind::AccessDenied, "its POI folder leads outside the unit");
    }
}

class Copy {
  public:
    Copy(const GpsUnit& unit, const std::filesystem::path& gpi_file, VolumeCalls& calls)
        : m_unit(unit),
          m_name(gpi_file.filename().string()),
          m_folder(unit.poi_folder()),
          m_target(m_folder / gpi_file.filename()),
          m_calls(calls) {}

    void run(const std::filesystem::path& gpi_file) {
        std::string bytes = read_whole_file(gpi_file, gpi_file.filename().string(), kMaxGpiFile);
        check_within_root(m_unit, m_folder);
        m_calls.create_folders(m_folder);
        check_within_root(m_unit, m_folder);
        std::error_code error;
        m_had_older = std::filesystem::exists(m_target, error);
        // What a copy of this file that was killed mid-way left takes room the new one needs.
        m_calls.remove_abandoned_temporaries(m_target);
        later_than_the_folder(bytes);
        check_space(bytes.size());

        // A name that is taken is never ours to remove after a failure.
        std::filesystem::path temporary;
        do {
            temporary = new_temporary_path(m_target);
        } while (std::filesystem::exists(std::filesystem::symlink_status(temporary, error)));
        m_temporary = temporary;
        m_temporary_lock = m_calls.write_new_file(m_temporary, bytes);
        compare(m_temporary, bytes);
        m_calls.rename(m_temporary, m_target);
        m_temporary.clear();
        m_temporary_lock.reset();
        m_renamed = true;
        m_calls.flush_folder(m_folder);
        compare(m_target, bytes);
    }

    // What is left on the unit after a failure, for the end of the status line.
    std::string aftermath() {
        std::string left;
        if (m_renamed) {
            left = "'" + m_name + "' on the unit may not be complete";
        } else if (m_had_older) {
            left = "the older '" + m_name + "' on the unit is as it was";
        } else {
            left = "nothing was left on the unit";
        }
        if (!m_temporary.empty() && !m_calls.remove(m_temporary)) {
            left += ", but the temporary file '" + m_temporary.filename().string() +
                    "' could not be removed";
        }
        m_temporary_lock.reset();
        return left;
    }

  private:
    void later_than_the_folder(std::string& bytes) {
        const std::optional<std::uint32_t> own = gpi_creation_time(bytes);
        const std::optional<std::uint32_t> newest = gpi::newest_creation_time(m_folder);
        if (own && newest && *own <= *newest && *newest < UINT32_MAX) {
            set_gpi_creation_time(bytes, *newest + 1);
        }
    }

    // The new file needs room of its own while the older one is still there, and a folder
    // entry may need one more allocation unit.
    void check_space(std::uint64_t size) {
        const std::uint64_t unit = m_calls.allocation_unit(m_folder);
        const std::uint64_t needed = (size + unit - 1) / unit * unit + unit;
        const std::uint64_t free = m_calls.available_bytes(m_folder);
        if (free < needed) {
            // The GPI file stays beside the list, to be copied by hand once there is room.
            throw Failure(FailureKind::WriteError,
                          "the unit is full (the file needs " + kibibytes(needed) + ", " +
                              kibibytes(free) +
                              " are free): make room on the unit, then copy the GPI file into "
                              "its POI folder");
        }
    }

    void compare(const std::filesystem::path& file, const std::string& bytes) {
        if (m_calls.read_file(file, bytes.size()) != bytes) {
            throw Failure(FailureKind::WriteError,
                          "the file read back from the unit differs from the one written: "
                          "check the unit's memory card, then copy the GPI file into its POI "
                          "folder");
        }
    }

    const GpsUnit& m_unit;
    std::string m_name;
    std::filesystem::path m_folder;
    std::filesystem::path m_target;
    VolumeCalls& m_calls;
    std::filesystem::path m_temporary;  // while it exists
    platform::FileDescriptor
        m_temporary_lock;  // held from its creation until it is renamed or removed
    bool m_had_older = false;
    bool m_renamed = false;
};

}  // namespace

std::string unit_label(const GpsUnit& unit) {
    return unit.description.model + " (" + unit.description.poi_folder + ")";
}

SendOutcome send_to_unit(const GpsUnit& unit, const std::filesystem::path& gpi_file,
                         VolumeCalls& calls) {
    const std::string name = gpi_file.filename().string();
    Copy copy(unit, gpi_file, calls);
    try {
        copy.run(gpi_file);
    } catch (const Failure& failure) {
        return SendOutcome{false, "Could not send '" + name + "' to " + unit_label(unit) + ": " +
                                      failure.description() +
                                      unit_copy_advice(failure.system_error()) + "; " +
                                      copy.aftermath()};
    } catch (const std::bad_alloc&) {
        return SendOutcome{false, "Could not send '" + name + "' to " + unit_label(unit) +
                                      ": out of memory; " + copy.aftermath()};
    }
    return SendOutcome{true, "Sent '" + name + "' to " + unit_label(unit)};
}

}  // namespace speedvane::gps_unit
