#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

#include "gpi/icon.h"

namespace speedvane::gpi {

// What reading a BMP file as a POI icon gave: the icon, or why there is none ("it is
// compressed"), a phrase that completes "The icon ... was not used: ".
struct IconReading {
    std::optional<Icon> icon;
    std::string problem;
};

// Reads a Windows BMP file as GPI icons are made from one: uncompressed, 8 bits per pixel
// with its palette or 24 bits per pixel, at most Icon::kMaxSide pixels each way, rows stored
// from the bottom (the usual form) or from the top (a negative height). The header may be any
// of the info header's forms (40 bytes and the longer V2 to V5 forms); the older 12-byte OS/2
// form, compression of any kind and other depths are refused. Every offset and size is
// checked against the bytes before it is used, so any input gives an icon or a problem.
IconReading read_bmp(std::string_view bytes);

// The same for a file: a file that cannot be opened or is larger than any usable BMP gives a
// problem, as does a missing one ("it cannot be read").
IconReading read_bmp_file(const std::filesystem::path& path);

}  // namespace speedvane::gpi
