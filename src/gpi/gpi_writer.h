#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "common/text_block.h"
#include "gpi/area_tree.h"
#include "gpi/icon.h"
#include "gpi/poi_store.h"

namespace speedvane {
class ReplacementFile;
}  // namespace speedvane

namespace speedvane::gpi {

// One point of interest as the writer takes it.
struct GpiPoint {
    double latitude = 0;                            // degrees, -90 to 90
    double longitude = 0;                           // degrees, -180 to 180
    std::string_view name;                          // UTF-8; empty: the title
    std::string_view comment;                       // UTF-8; empty for none
    std::optional<double> proximity_metres;         // none: no proximity alert
    std::optional<double> speed_metres_per_second;  // none: no speed alert
    // name and comment are known to be ASCII (a point list's plain line): the same bytes in
    // either code page, so the writer does not look at them to choose one.
    bool ascii = false;
};

// Writes a Garmin POI file (.gpi) with one category, the list's title, holding every point
// added, each with its proximity and speed alerts and the category's icon. A point without a
// name is named after the title, as a unit shows no POI without one. The texts are written in
// Windows-1252 when every one of them (the title included) fits it, otherwise in UTF-8, and
// the file says which.
//
// The points are kept (20 bytes and their texts each, see PoiStore) until write(), which
// groups them into areas (AreaTree) and writes the file in O(n log n) time.
//
// A large file's tree and records are made on several threads: the tree's cuts are passes
// over all the points, and the records gather each point's texts from wherever the list put
// them, work that waits on memory much of the time. The file is the same whatever the number
// of threads.
class GpiWriter {
  public:
    // title names the category and the file; created is the creation time it records, in
    // Garmin seconds (see creation_time.h); icon is the bitmap every point shows (none: no
    // bitmap, and no point refers to one).
    GpiWriter(std::string_view title, std::uint32_t created, std::optional<Icon> icon);

    // Throws a WriteError Failure when the file would pass the 4 GiB a GPI file can hold.
    void add(const GpiPoint& point);
    std::size_t point_count() const { return m_store.points().size(); }
    // Room for about this many points, made at once: growing the points step by step would
    // copy them each time and hold the old and the new copy at once.
    void expect_points(std::size_t count) { m_store.points().reserve(count); }

    // Where write() puts the file.
    class Output {
      public:
        // The block being filled: write() appends a record to it, then calls written(), so
        // that a full block can go on to disk.
        virtual TextBlock& buffer() = 0;
        virtual void written() = 0;
        // A whole block made apart, whose bytes follow those of buffer(); it is left empty.
        virtual void send(TextBlock& block) = 0;

      protected:
        ~Output() = default;
    };

    // Writes the whole file to out, on up to threads threads (the calling one among them).
    // The blocks given to out stay about a block of BufferedOutput in size, and no more than
    // a few wait at once, however large the file. Once only: the points are reordered on the
    // way.
    void write(Output& out, std::size_t threads = default_threads());
    // The whole file, appended to out.
    void write(TextBlock& out, std::size_t threads = default_threads());
    // The whole file, into file (which the caller then finishes).
    void write(ReplacementFile& file, std::size_t threads = default_threads());

    // The threads a large file is written on: a few, fewer on a machine with fewer cores.
    static std::size_t default_threads();
    static constexpr std::size_t kMaxThreads = 8;

  private:
    // An Area record and its Waypoints, calling written() after each record.
    template <typename Written>
    void append_area(TextBlock& out, const AreaTree::Area& area, TextForm form, bool icon,
                     Written written) const;

    std::string m_title;
    std::uint32_t m_created;
    std::optional<Icon> m_icon;
    PoiStore m_store;
    std::uint64_t m_size = 0;  // the file's size so far, to keep it within 4 GiB
};

}  // namespace speedvane::gpi
