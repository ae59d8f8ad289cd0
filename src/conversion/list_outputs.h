#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>

#include "conversion/gpi_output.h"
#include "conversion/gpx_output.h"
#include "conversion/output_name_lock.h"
#include "conversion/outputs_of_run.h"
#include "conversion/waypoint.h"
#include "gpi/icon.h"

namespace speedvane {

// The GPX path of a point list: its path without the last four characters, followed by
// ".gpx" ("points.text" gives "points..gpx"). Characters, not bytes: a UTF-8 name is never
// cut inside a character. The GPX file always lies in the list's folder: a file name of four
// characters or fewer is kept whole and followed by ".gpx" ("maps/abc" gives
// "maps/abc.gpx"). Throws an InvalidArgument Failure for a path that names no file.
std::string gpx_path_for(const std::string& fname);

// The GPI path of a point list, by the same rule: its GPX path with ".gpi" for ".gpx".
std::string gpi_path_for(const std::string& fname);

// What the outputs of one list are made with.
struct OutputChoices {
    bool also_gpi = false;
    // For the GPI file: its category (the list's title without its extension), the units of
    // the speeds in names and the creation time it records.
    std::string gpi_category;
    bool miles_per_hour = true;
    std::uint32_t gpi_created = 0;      // Garmin time (gpi::garmin_time)
    std::optional<gpi::Icon> gpi_icon;  // the POIs' bitmap; none: no bitmap
    // The outputs written earlier in the same batch run; none for a list converted alone.
    OutputsOfRun* run = nullptr;
};

// The output files of one point list, owned and committed in one place: the GPX file and,
// with Also Write GPI, the GPI file beside it. Every output has the same life cycle:
//
//   begin()   the output names are locked against a second copy of the program, both
//             targets are checked, and each output gets its temporary file;
//   add()     each waypoint goes to every output, in the order of the list;
//   finish()  every output is written completely and closed;
//   commit()  the outputs replace their earlier files together;
//   abandon() (also when the object goes without a commit) every temporary file is removed,
//             and every earlier file stays as it was.
class ListOutputs {
  public:
    // The outputs of the list at fname, shown as list_name. Touches no file yet; throws an
    // InvalidArgument Failure for a path that names no file.
    ListOutputs(const std::string& fname, std::string list_name, OutputChoices choices);
    ~ListOutputs();
    ListOutputs(const ListOutputs&) = delete;
    ListOutputs& operator=(const ListOutputs&) = delete;

    // Before anything is written: no target is the list itself (compared as files, so that a
    // link or a second name of the list is found too), a folder, read-only, or a file that an
    // earlier list of the run wrote. expected_points: room for the GPI points.
    void begin(std::size_t expected_points);

    [[gnu::always_inline]] void add(const Waypoint& waypoint) {
        m_gpx->add(waypoint);
        if (m_gpi) {
            m_gpi->add(waypoint);
        }
    }
    // After each line of the list.
    void written() { m_gpx->written(); }

    void finish();
    // Throws a Failure whose description says what is left.
    void commit();
    void abandon() noexcept;

    // The GPX file's name as messages show it.
    const std::string& gpx_name() const { return m_gpx_name; }
    // The GPI file's path, with Also Write GPI.
    std::optional<std::string> gpi_path() const {
        return m_choices.also_gpi ? std::optional<std::string>(m_gpi_path) : std::nullopt;
    }

  private:
    void check_target(const std::filesystem::path& path, const std::string& name,
                      const char* kind) const;

    std::string m_fname;
    std::string m_list_name;
    OutputChoices m_choices;
    std::string m_gpx_path;
    std::string m_gpx_name;
    std::string m_gpi_path;
    std::string m_gpi_name;
    // Members go in reverse order: the temporary files, then the lock.
    std::optional<OutputNameLock> m_lock;
    std::optional<GpxOutput> m_gpx;
    std::optional<GpiOutput> m_gpi;
};

}  // namespace speedvane
