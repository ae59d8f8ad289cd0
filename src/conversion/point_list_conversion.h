#pragma once

#include <cstdint>
#include <string>

#include "conversion/conversion_host.h"
#include "conversion/waypoint.h"

namespace speedvane {

inline constexpr const char* kConversionErrorTitle = "An error has occured";

// The GPX path of a point list: its path without the last four characters, followed by
// ".gpx" ("points.text" gives "points..gpx"). Characters, not bytes: a UTF-8 name is never
// cut inside a character. The GPX file always lies in the list's folder: a file name of four
// characters or fewer is kept whole and followed by ".gpx" ("maps/abc" gives
// "maps/abc.gpx"). Throws an InvalidArgument Failure for a path that names no file.
std::string gpx_path_for(const std::string& fname);

// The GPI path of a point list, by the same rule: its GPX path with ".gpi" for ".gpx".
std::string gpi_path_for(const std::string& fname);

// Converts the point list fname (file title ftitle) into its GPX file, logs
// "Converted '<ftitle>' - <lines> Items" and renames the list to fname + ".old". The GPX file
// is written to a temporary file and moved into place only when complete, so a failure leaves
// an existing GPX file as it was; the point list is renamed only after its GPX file is in
// place. The list is locked against a second conversion and must stay the file it was when
// opened (PointListFiles). Throws a Failure describing what went wrong; returns the number of
// lines read.
// Every waypoint goes to the GPX file and, when second_receiver is set, to it as well.
std::uint64_t convert_point_list(const std::string& fname, const std::string& ftitle,
                                 ConversionHost& host, WaypointSink* second_receiver = nullptr);

// convert_point_list for the window: a failure is shown in one message box, "Error : " and its
// description, titled "An error has occured", with the critical icon. Always returns.
void convert(const std::string& fname, const std::string& ftitle, ConversionHost& host);

}  // namespace speedvane
