/*
 * Settles which unit, if any, a batch run sends to. Unusable volumes are reported first, whatever
 * follows; then the number of units decides: none or one needs no dialog, several are put to the
 * user. An empty result comes with a status line saying why.
 */
#include "gps_unit/unit_choice.h"

#include <vector>

#include "gps_unit/unit_copy.h"

namespace speedvane::gps_unit {

std::string no_unit_line() {
    return "No GPS unit found, so the GPI files stay beside the lists: connect the unit by "
           "USB as a drive, or open it in the file manager through the desktop's MTP "
           "support, before converting.";
}

std::string unit_choice_label(const GpsUnit& unit) {
    return unit_label(unit) + " at " + unit.root.string();
}

std::optional<GpsUnit> unit_for_batch(const FoundUnits& found, UserDialogs& dialogs,
                                      const std::function<void(const std::string&)>& status) {
    for (const UnusableVolume& volume : found.unusable) {
        status(volume.reason);
    }
    if (found.units.empty()) {
        status(no_unit_line());
        return std::nullopt;
    }
    if (found.units.size() == 1) {
        return found.units.front();
    }
    // Labels keep the order of found.units, so the index chosen in the dialog is also the unit's
    // index.
    std::vector<std::string> labels;
    for (const GpsUnit& unit : found.units) {
        labels.push_back(unit_choice_label(unit));
    }
    const std::optional<std::size_t> chosen =
        dialogs.choose_one(std::to_string(found.units.size()) +
                               " GPS units are connected. Send the GPI files of these lists to:",
                           labels);
    // An index past the end counts as a cancelled dialog: with two units, 2 chooses nothing.
    if (!chosen || *chosen >= found.units.size()) {
        status("No GPS unit was chosen, so the GPI files stay beside the lists.");
        return std::nullopt;
    }
    return found.units[*chosen];
}

}  // namespace speedvane::gps_unit
