#include "conversion/gpi_icon_choice.h"

#include <system_error>

#include "common/path_text.h"
#include "gpi/bmp_reader.h"

namespace speedvane {

GpiIconChoice choose_gpi_icon(const std::filesystem::path& list,
                              const std::filesystem::path& delivered_icon,
                              const std::string& gpi_name) {
    GpiIconChoice choice;
    std::filesystem::path own = list;
    own.replace_extension(".bmp");
    std::string own_problem;
    std::error_code error;
    // Any entry of that name counts, a broken link too, so that its problem is reported.
    if (std::filesystem::symlink_status(own, error).type() !=
            std::filesystem::file_type::not_found &&
        !error) {
        gpi::IconReading reading = gpi::read_bmp_file(own);
        if (reading.icon) {
            choice.icon = std::move(reading.icon);
            return choice;
        }
        own_problem = "The icon '" + file_name_in(own) + "' was not used: " + reading.problem;
    }
    if (delivered_icon.empty()) {
        // A host without a delivered icon: the file has none, which is worth a word only when
        // the user's own could not be used.
        if (!own_problem.empty()) {
            choice.note = own_problem + "; '" + gpi_name + "' has no icon";
        }
        return choice;
    }
    gpi::IconReading delivered = gpi::read_bmp_file(delivered_icon);
    if (delivered.icon) {
        choice.icon = std::move(delivered.icon);
        if (!own_problem.empty()) {
            choice.note = own_problem + "; '" + gpi_name + "' has the delivered icon";
        }
        return choice;
    }
    const std::string delivered_problem = "delivered icon '" + utf8_from_path(delivered_icon) +
                                          "' was not used: " + delivered.problem;
    choice.note = (own_problem.empty() ? "The " : own_problem + "; the ") + delivered_problem +
                  "; '" + gpi_name + "' has no icon";
    return choice;
}

}  // namespace speedvane
