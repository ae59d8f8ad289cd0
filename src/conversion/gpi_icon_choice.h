#pragma once

#include <filesystem>
#include <optional>
#include <string>

#include "gpi/icon.h"

namespace speedvane {

// The file name of the delivered icon, a speed camera, which lies beside the delivered unit
// files.
inline constexpr const char* kDeliveredGpiIcon = "speed-camera.bmp";

// The icon a list's GPI file gets, and a status line when it is not the one the user meant.
struct GpiIconChoice {
    std::optional<gpi::Icon> icon;  // none: the file has no bitmap
    std::string note;               // empty when there is nothing to say
};

// The file name rule of the vendor's own loader: a BMP file beside the list with the list's
// name ("Fixed.bmp" for "Fixed.csv") is the icon of its POIs. Without one, and when it cannot
// be used (the note then says why), the delivered icon; when that cannot be read either, no
// icon, and the note says so. An empty delivered_icon stands for none. gpi_name names the GPI
// file in the note.
GpiIconChoice choose_gpi_icon(const std::filesystem::path& list,
                              const std::filesystem::path& delivered_icon,
                              const std::string& gpi_name);

}  // namespace speedvane
