/*
 * Finds units by their device file, either across all the places given or at one root the user
 * named. Both ways read and parse that file through the same helper, which throws when it cannot
 * be used. The wide search catches that failure and lists the volume as unusable, so one bad
 * volume does not stop the rest; the single lookup lets it reach the caller.
 */
#include "gps_unit/unit_search.h"

#include <set>
#include <system_error>
#include <utility>

#include "common/failure.h"
#include "common/text_case.h"
#include "gps_unit/mount_table.h"
#include "gps_unit/shown_path.h"
#include "platform/file_identity.h"

namespace speedvane::gps_unit {

namespace {

// Real GarminDevice.xml files are a few KiB to a few hundred; more is not one.
constexpr std::uint64_t kMaxDeviceFile = 4 << 20;

bool has_device_file(const std::filesystem::path& root, SearchCalls& calls) {
    return calls.is_regular_file(root / kDeviceFile);
}

GpsUnit unit_at(const std::filesystem::path& root, SearchCalls& calls) {
    const std::filesystem::path device_file = root / kDeviceFile;
    std::string document;
    try {
        document = calls.read_file(device_file, kMaxDeviceFile);
    } catch (const Failure& failure) {
        // The kind is kept and the root put in front, so the description alone tells which volume
        // failed.
        throw Failure(failure.kind(), shown(root) + " is not a GPS unit Speedvane can use: " +
                                          failure.description());
    }
    try {
        return GpsUnit{root, read_device_description(document)};
    } catch (const Failure& failure) {
        throw Failure(failure.kind(), shown(root) + " is not a GPS unit Speedvane can use: " +
                                          failure.description());
    }
}

// Finds each volume once, by the identity of its device file: a unit mounted twice, or a
// folder bound onto another place, is one unit.
class Search {
  public:
    explicit Search(SearchCalls& calls) : m_calls(calls) {}

    void look_at(const std::filesystem::path& root) {
        if (!has_device_file(root, m_calls)) {
            return;
        }
        // Without an identity the volume is still looked at, but a second mount of it cannot be
        // recognised.
        const std::optional<platform::FileIdentity> device_file =
            m_calls.identity(root / kDeviceFile);
        // The pair is recorded before the file is read, so an unusable volume mounted twice is
        // also reported once.
        if (device_file && !m_seen.emplace(device_file->device, device_file->index).second) {
            return;
        }
        try {
            m_found.units.push_back(unit_at(root, m_calls));
        } catch (const Failure& failure) {
            m_found.unusable.push_back(UnusableVolume{root, failure.description()});
        }
    }

    // Moves the results out, so it is called once, after the last look_at.
    FoundUnits take() { return std::move(m_found); }

  private:
    SearchCalls& m_calls;
    FoundUnits m_found;
    std::set<std::pair<std::uint64_t, std::uint64_t>> m_seen;
};

}  // namespace

// The order of the three passes matters: a volume reachable by several paths keeps the root at
// which it was first seen.
FoundUnits find_units(const UnitPlaces& places, SearchCalls& calls) {
    Search search(calls);
    for (const MountEntry& entry : read_mount_table(places.mount_table)) {
        if (may_hold_a_unit(entry.file_system)) {
            search.look_at(entry.mount_point);
        }
    }
    for (const std::filesystem::path& volume : places.volumes) {
        search.look_at(volume);
    }
    if (!places.gvfs_folder.empty()) {
        for (const std::filesystem::path& mount : calls.folders_in(places.gvfs_folder)) {
            search.look_at(mount);
            for (const std::filesystem::path& storage : calls.folders_in(mount)) {
                search.look_at(storage);
            }
        }
    }
    return search.take();
}

GpsUnit read_unit(const std::filesystem::path& root) {
    SearchCalls& calls = system_search_calls();
    // The parent is tried only when root has no device file of its own: for
    // /media/anna/GARMIN/Garmin the unit's root becomes /media/anna/GARMIN.
    if (!has_device_file(root, calls) && equal_ignoring_case(root.filename().string(), "Garmin") &&
        has_device_file(root.parent_path(), calls)) {
        return unit_at(root.parent_path(), calls);
    }
    if (!has_device_file(root, calls)) {
        // The error code only keeps is_directory from throwing; the result just picks the wording,
        // and the kind is FileNotFound either way.
        std::error_code error;
        const bool folder = std::filesystem::is_directory(root, error);
        throw Failure(
            FailureKind::FileNotFound,
            shown(root) + (folder ? " is not a GPS unit: it holds no " + kDeviceFile.string()
                                  : " is not a GPS unit: no such folder"));
    }
    return unit_at(root, calls);
}

}  // namespace speedvane::gps_unit
