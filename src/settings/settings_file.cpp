#include "settings/settings_file.h"

#include <cstdint>
#include <new>
#include <optional>
#include <string>
#include <string_view>

#include "common/failure.h"
#include "common/field_reader.h"
#include "common/replacement_file.h"
#include "common/whole_file.h"

namespace speedvane {
namespace {

// No settings file the program writes comes near this; a larger one is not its settings file
// and is treated like one that cannot be read, without reading it into memory.
constexpr std::uint64_t kLargestSettingsFile = std::uint64_t{64} * 1024;

constexpr std::string_view kUtf8ByteOrderMark = "\xEF\xBB\xBF";

bool only_spaces(std::string_view field) {
    return field.find_first_not_of(' ') == std::string_view::npos;
}

// The GPI and send marks came after the other entries: a field of theirs without "=" is
// ignored like any other key's, so that files without the marks read as before. True when
// field was an entry of key.
bool read_mark(const std::string& field, std::string_view key, std::optional<std::string>& mark) {
    const std::size_t first = field.find('=');
    if (std::string_view(field).substr(0, first) != key || first == std::string::npos) {
        return false;
    }
    const std::size_t second = field.find('=', first + 1);
    mark = field.substr(first + 1,
                        second == std::string::npos ? std::string::npos : second - first - 1);
    return true;
}

bool read_gpi_mark(const std::string& field, std::optional<std::string>& gpi) {
    return read_mark(field, "gpi", gpi);
}

bool read_send_mark(const std::string& field, std::optional<std::string>& send) {
    return read_mark(field, "send", send);
}

// Sending sends the GPI files, so a send mark brings the GPI mark with it.
void apply_marks(WindowSettings& settings, const std::optional<std::string>& gpi,
                 const std::optional<std::string>& send) {
    choose_also_write_gpi(settings, gpi == "True");
    choose_also_send(settings, send == "True");
}

}  // namespace

void load_settings(const ProgramFolders& folders, WindowSettings& settings) {
    std::optional<std::string> always;
    std::optional<std::string> gpi;
    std::optional<std::string> send;
    try {
        const std::string text = read_whole_file(folders.settings / kSettingsFileName,
                                                 kSettingsFileName, kLargestSettingsFile);
        // A text editor may have saved the file with a byte order mark.
        std::string_view fields = text;
        if (fields.starts_with(kUtf8ByteOrderMark)) {
            fields.remove_prefix(kUtf8ByteOrderMark.size());
        }
        FieldReader reader(fields);
        while (!reader.at_end()) {
            const std::string field = reader.read_field();
            if (only_spaces(field)) {
                continue;
            }
            // The value is the text between the first and the second "=".
            const std::size_t first = field.find('=');
            const std::string_view key = std::string_view(field).substr(0, first);
            if (read_gpi_mark(field, gpi) || read_send_mark(field, send)) {
                continue;
            }
            if (key != "units" && key != "always") {
                continue;
            }
            if (first == std::string::npos) {
                // A known key without "=" ends the reading of units and alert type; their
                // marks stay. The GPI and send marks stand on their own lines: they are read
                // wherever they are.
                while (!reader.at_end()) {
                    const std::string rest = reader.read_field();
                    read_gpi_mark(rest, gpi) || read_send_mark(rest, send);
                }
                apply_marks(settings, gpi, send);
                return;
            }
            const std::size_t second = field.find('=', first + 1);
            std::string value = field.substr(
                first + 1, second == std::string::npos ? std::string::npos : second - first - 1);
            if (key == "units") {
                settings.units = std::move(value);
            } else {
                always = std::move(value);
            }
        }
    } catch (const Failure&) {
        return;
    } catch (const std::bad_alloc&) {
        return;
    }
    choose_units(settings, settings.units);
    apply_marks(settings, gpi, send);
    if (always == "True" || always == "False") {
        choose_alert_type(settings, always == "True");
    }
}

bool save_settings(const ProgramFolders& folders, const WindowSettings& settings) {
    try {
        create_missing_folders(folders.settings);
        ReplacementFile file(folders.settings / kSettingsFileName, kSettingsFileName,
                             LinkedTarget::WrittenThrough);
        file.append("units=" + settings.units + "\r\n");
        file.append(std::string("always=") + (settings.menu_alert_always ? "True" : "False") +
                    "\r\n");
        if (settings.menu_also_gpi) {
            file.append("gpi=True\r\n");  // only while checked: without it the file is as before
        }
        if (settings.menu_also_send) {
            file.append("send=True\r\n");  // likewise
        }
        file.commit(/*durable=*/true);
    } catch (const Failure&) {
        return false;
    } catch (const std::bad_alloc&) {
        return false;
    }
    return true;
}

}  // namespace speedvane
