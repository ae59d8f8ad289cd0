/*
 * Turns a unit's XML description into a DeviceDescription. read_device_description has read_xml
 * drive a DescriptionEvents, which keeps a stack of the open elements and the text since the
 * latest tag, and takes a value when an element with a wanted path closes. The chosen POI path is
 * checked and normalised only after parsing, in description(), so an odd path in a data type that
 * was not chosen refuses nothing. Refusals go through unusable(), which throws.
 */
#include "gps_unit/device_description.h"

#include <initializer_list>
#include <optional>
#include <vector>

#include "common/failure.h"
#include "common/text_case.h"
#include "gps_unit/xml_reader.h"

namespace speedvane::gps_unit {

namespace {

[[noreturn]] void unusable(const std::string& why) {
    throw Failure(FailureKind::InvalidArgument, "GarminDevice.xml " + why);
}

// xsd:token: blanks, tabs and line breaks at the ends dropped and runs of them made one blank,
// as files that put an Identifier on a line of its own need.
std::string collapsed(std::string_view text) {
    std::string out;
    bool blank = false;
    for (char c : text) {
        if (c == ' ' || c == '\t' || c == '\n' || c == '\r') {
            // A blank is only remembered here, and only once something was written, which drops
            // leading ones; it is written when another character follows, which drops trailing
            // ones. "\n Garmin  POI \n" becomes "Garmin POI".
            blank = !out.empty();
            continue;
        }
        if (blank) {
            out += ' ';
            blank = false;
        }
        out += c;
    }
    return out;
}

// A Path made relative to the volume, or a failure when it would leave the volume.
std::string folder_within_volume(const std::string& path) {
    std::vector<std::string> parts;
    std::string part;
    auto close_part = [&] {
        // A ".." is refused even where the path would come back inside, as in "Garmin/../POI":
        // parts are never resolved against each other.
        if (part == "..") {
            unusable("names a POI folder outside the unit ('" + path + "')");
        }
        // Empty parts come from leading, doubled or trailing separators. Dropping them makes the
        // result relative: "\Garmin\\POI/" gives "Garmin/POI".
        if (!part.empty() && part != ".") {
            parts.push_back(part);
        }
        part.clear();
    };
    for (char c : path) {
        if (c == '/' || c == '\\') {
            close_part();
        } else {
            part += c;
        }
    }
    // The last part has no separator after it; without this call it would be lost, and a final
    // ".." would pass unnoticed.
    close_part();
    // A drive letter can only stand first: "D:\POI" splits into "D:" and "POI". The test runs
    // after "." and empty parts are gone, so "/./D:/POI" is caught too.
    if (!parts.empty() && parts.front().find(':') != std::string::npos) {
        unusable("names a POI folder outside the unit ('" + path + "')");
    }
    std::string folder;
    for (const std::string& each : parts) {
        folder += folder.empty() ? each : "/" + each;
    }
    return folder;
}

// Follows the elements by the path from the root, so that a Path or a Description elsewhere
// (an UpdateFile's Path, a MemoryRegion's Description) is never taken for the one wanted.
class DescriptionEvents final : public XmlEvents {
  public:
    void start_element(std::string_view name) override {
        // An empty stack means that this is the root element.
        if (m_path.empty()) {
            m_saw_device = name == "Device";
        }
        m_path.emplace_back(name);
        m_text.clear();
        if (at({"Device", "MassStorageMode", "DataType"})) {
            // Starting afresh keeps the name and files of the previous DataType from leaking into
            // this one; the same holds for each File below.
            m_type = DataTypeSeen{};
        } else if (at({"Device", "MassStorageMode", "DataType", "File"})) {
            m_type.file = FileSeen{};
        }
    }

    void end_element(std::string_view /*name*/) override {
        // The value is what came after the latest tag, since both handlers clear m_text. For an
        // element without children that is its whole text.
        const std::string value = collapsed(m_text);
        if (at({"Device", "Model", "Description"})) {
            // A repeated Description replaces the one before it.
            m_model = value;
        } else if (at({"Device", "MassStorageMode", "DataType", "Name"})) {
            m_type.name = value;
        } else if (at({"Device", "MassStorageMode", "DataType", "File", "Location", "Path"})) {
            m_type.file.path = value;
            m_type.file.has_path = true;
        } else if (at({"Device", "MassStorageMode", "DataType", "File", "Location",
                       "FileExtension"})) {
            m_type.file.extension = value;
        } else if (at({"Device", "MassStorageMode", "DataType", "File"})) {
            // A File is kept when it closes, so its Path and FileExtension may come in either
            // order.
            m_type.files.push_back(m_type.file);
        } else if (at({"Device", "MassStorageMode", "DataType"})) {
            take_data_type();
        }
        // The element leaves the stack only now, because the at() tests above need it as the last
        // part of the path.
        m_path.pop_back();
        m_text.clear();
    }

    // Expat may hand over one element's text in several calls, so the pieces are joined.
    void text(std::string_view characters) override { m_text.append(characters); }

    bool saw_device() const { return m_saw_device; }

    DeviceDescription description() const {
        DeviceDescription out;
        out.model = m_model.empty() ? "Garmin unit" : m_model;
        if (m_custom_poi) {
            out.has_custom_poi = true;
            if (m_custom_poi->has_path) {
                // This can throw. A path that names only the root, such as "/", comes back empty
                // and leaves the default folder in place.
                std::string folder = folder_within_volume(m_custom_poi->path);
                if (!folder.empty()) {
                    out.poi_folder = std::move(folder);
                }
            }
            if (!m_custom_poi->extension.empty()) {
                out.poi_extension = m_custom_poi->extension;
            }
        }
        return out;
    }

  private:
    struct FileSeen {
        std::string path;
        bool has_path = false;
        std::string extension;
    };
    struct DataTypeSeen {
        std::string name;
        FileSeen file;
        std::vector<FileSeen> files;
    };

    // Compares the whole stack, depth included, so neither a parent nor a deeper element matches.
    bool at(std::initializer_list<std::string_view> path) const {
        if (path.size() != m_path.size()) {
            return false;
        }
        std::size_t i = 0;
        for (std::string_view name : path) {
            if (m_path[i++] != name) {
                return false;
            }
        }
        return true;
    }

    // The first CustomPOI data type counts; of its files, the first for "gpi" files, or the
    // first of all when none says so.
    void take_data_type() {
        // Runs when the DataType closes, so Name may follow the files. A CustomPOI without any
        // File is passed over, and a later one that has files can still be taken.
        if (m_custom_poi || m_type.name != "CustomPOI" || m_type.files.empty()) {
            return;
        }
        m_custom_poi = m_type.files.front();
        for (const FileSeen& file : m_type.files) {
            if (equal_ignoring_case(file.extension, "gpi")) {
                m_custom_poi = file;
                break;
            }
        }
    }

    std::vector<std::string> m_path;
    std::string m_text;
    std::string m_model;
    DataTypeSeen m_type;
    std::optional<FileSeen> m_custom_poi;
    bool m_saw_device = false;
};

}  // namespace

DeviceDescription read_device_description(std::string_view document) {
    DescriptionEvents events;
    if (std::optional<XmlError> error = read_xml(document, events)) {
        unusable("is not well-formed XML (" + error->message + " in line " +
                 std::to_string(error->line) + ")");
    }
    if (!events.saw_device()) {
        unusable("does not describe a device (its root element is not Device)");
    }
    // Building the result can still refuse the unit, as the folder is checked here.
    return events.description();
}

}  // namespace speedvane::gps_unit
