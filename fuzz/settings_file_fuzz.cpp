// Loading any bytes as the settings file: no fault; the check marks of each menu stay
// exclusive, and the send mark never stands without the GPI mark; and whatever was read is saved
// and read back the same (where the units text can stand in an unquoted field at all), leaving only
// settings.ini in the folder.
#include <cstdint>
#include <string>
#include <string_view>

#include "fuzz_support.h"
#include "settings/settings_file.h"

namespace {

// A units text that reads back as written: no field separator, quote or "=", and no blank at
// its end (the field reader drops trailing blanks of an unquoted field).
bool survives_a_field(const std::string& units) {
    return units.find_first_of(",\"=\r\n") == std::string::npos &&
           (units.empty() || (units.back() != ' ' && units.back() != '\t'));
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace speedvane;
    static const fuzz::ScratchFolder folder;
    folder.clear();
    fuzz::write_file(folder.path() / kSettingsFileName,
                     std::string_view(reinterpret_cast<const char*>(data), size));

    WindowSettings settings;
    load_settings(folder.path(), settings);
    FUZZ_CHECK(settings.menu_mph != settings.menu_kph, "both or neither units marked");
    FUZZ_CHECK(settings.menu_alert_standard != settings.menu_alert_always,
               "both or neither alert types marked");
    FUZZ_CHECK(!settings.menu_also_send || settings.menu_also_gpi, "send marked without GPI");

    FUZZ_CHECK(save_settings(folder.path(), settings), "save failed");
    FUZZ_CHECK(folder.listing() == "settings.ini\n", "left behind: " + folder.listing());
    const std::string written = fuzz::read_file(folder.path() / kSettingsFileName);
    FUZZ_CHECK(written == "units=" + settings.units +
                              "\r\nalways=" + (settings.menu_alert_always ? "True" : "False") +
                              "\r\n" + (settings.menu_also_gpi ? "gpi=True\r\n" : "") +
                              (settings.menu_also_send ? "send=True\r\n" : ""),
               "settings.ini written in another form");
    if (survives_a_field(settings.units)) {
        WindowSettings again;
        load_settings(folder.path(), again);
        FUZZ_CHECK(again.units == settings.units, "units text changed by save and load");
        FUZZ_CHECK(again.menu_alert_always == settings.menu_alert_always,
                   "alert type changed by save and load");
        FUZZ_CHECK(again.menu_also_gpi == settings.menu_also_gpi,
                   "Also Write GPI changed by save and load");
        FUZZ_CHECK(again.menu_also_send == settings.menu_also_send,
                   "Also Send to GPS Unit changed by save and load");
    }
    return 0;
}
