#pragma once

#include <string>

namespace speedvane {

inline constexpr const char* kAboutTitle = "About";

// The text of the About box: the version line "Speedvane. V<major>.<minor>.<revision>", the
// attribution and where to send suggestions, separated by empty lines and joined by CR LF.
std::string about_text();

// The notice that follows the caption on the first status line.
std::string attribution_notice();

}  // namespace speedvane
