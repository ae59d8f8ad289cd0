#include "window/about_text.h"

#include <array>
#include <string_view>

#include "common/program_identity.h"

namespace speedvane {

std::string attribution_notice() {
    return "- written by the Speedvane developers";
}

std::string about_text() {
    const std::string version_line =
        std::string(kProgramTitle) + ". V" + std::to_string(SPEEDVANE_VERSION_MAJOR) + "." +
        std::to_string(SPEEDVANE_VERSION_MINOR) + "." + std::to_string(SPEEDVANE_VERSION_REVISION);
    const std::array<std::string, 7> lines = {
        version_line,
        "",
        "Speedvane is written and maintained by the Speedvane developers.",
        "",
        "Suggestions and error reports are welcome: please send them to "
        "speedvane@example.org",
        "",
        "",
    };
    std::string text;
    for (std::size_t i = 0; i < lines.size(); ++i) {
        if (i > 0) {
            text += "\r\n";
        }
        text += lines[i];
    }
    return text;
}

}  // namespace speedvane
