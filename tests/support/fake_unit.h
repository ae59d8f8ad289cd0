#pragma once

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <string>
#include <vector>

namespace speedvane::testing {

// GarminDevice.xml documents in the shape of the GarminDevice v2 schema and of files that
// units carry: a model, a GPX data type, then the CustomPOI data type when poi_path is given
// ("" for a CustomPOI entry without a Path), and an UpdateFile with a Path of its own that
// must never be taken for the POI folder.
inline std::string device_xml(const std::string& model, std::optional<std::string> poi_path) {
    std::string xml =
        "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"no\" ?>\n"
        "<Device xmlns=\"http://www.garmin.com/xmlschemas/GarminDevice/v2\" "
        "xmlns:xsi=\"http://www.w3.org/2001/XMLSchema-instance\" "
        "xsi:schemaLocation=\"http://www.garmin.com/xmlschemas/GarminDevice/v2 "
        "http://www.garmin.com/xmlschemas/GarminDevicev2.xsd\">\n"
        "  <Model>\n    <PartNumber>006-B1234-00</PartNumber>\n"
        "    <SoftwareVersion>520</SoftwareVersion>\n"
        "    <Description>" +
        model +
        "</Description>\n  </Model>\n  <Id>3812345678</Id>\n  <MassStorageMode>\n"
        "    <DataType>\n      <Name>GPSData</Name>\n      <File>\n        <Specification>\n"
        "          <Identifier>http://www.topografix.com/GPX/1/1</Identifier>\n"
        "        </Specification>\n        <Location>\n          <Path>Garmin/GPX</Path>\n"
        "          <FileExtension>GPX</FileExtension>\n        </Location>\n"
        "        <TransferDirection>InputOutput</TransferDirection>\n      </File>\n"
        "    </DataType>\n";
    if (poi_path) {
        xml +=
            "    <DataType>\n      <Name>CustomPOI</Name>\n      <File>\n"
            "        <Specification>\n          <Identifier>GPI0.0</Identifier>\n"
            "        </Specification>\n        <Location>\n";
        if (!poi_path->empty()) {
            xml += "          <Path>" + *poi_path + "</Path>\n";
        }
        xml +=
            "          <FileExtension>gpi</FileExtension>\n        </Location>\n"
            "        <TransferDirection>InputToUnit</TransferDirection>\n      </File>\n"
            "    </DataType>\n";
    }
    xml +=
        "    <UpdateFile>\n      <PartNumber>006-B1234-00</PartNumber>\n"
        "      <Version>\n        <Major>5</Major>\n        <Minor>20</Minor>\n"
        "      </Version>\n      <Path>Garmin</Path>\n"
        "      <FileName>GUPDATE.GCD</FileName>\n    </UpdateFile>\n"
        "  </MassStorageMode>\n</Device>\n";
    return xml;
}

// A fake unit's root: Garmin/GarminDevice.xml with the given text, and a few files of the
// unit's own that a copy must never touch.
inline void make_fake_unit(const std::filesystem::path& root, const std::string& device_file) {
    std::filesystem::create_directories(root / "Garmin" / "GPX");
    std::ofstream(root / "Garmin" / "GarminDevice.xml", std::ios::binary) << device_file;
    std::ofstream(root / "Garmin" / "GPX" / "Current.gpx", std::ios::binary) << "<gpx/>\n";
    std::ofstream(root / "Garmin" / "gmapbmap.img", std::ios::binary) << std::string(300, 'm');
}

// The first bytes of a GPI file as the writer makes them (Header1 with its creation time),
// then filler: enough for every check of a copy, which never reads more than the header.
inline std::string gpi_bytes(std::uint32_t created, std::size_t size = 200, char filler = 'p') {
    std::string bytes("\0\0\0\0\x0c\0\0\0GRMREC00", 16);
    for (int i = 0; i < 4; ++i) {
        bytes += static_cast<char>((created >> (8 * i)) & 0xFFu);
    }
    bytes.resize(std::max<std::size_t>(size, bytes.size()), filler);
    return bytes;
}

// Every entry below root with its size and content, one per line and sorted, for "nothing
// else on the unit changed".
inline std::string tree_listing(const std::filesystem::path& root,
                                const std::filesystem::path& except = {}) {
    std::vector<std::string> lines;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(root)) {
        const std::filesystem::path relative = entry.path().lexically_relative(root);
        // With forward slashes on every system, so that one listing serves them all.
        if (!except.empty() && (relative == except || relative.generic_string().rfind(
                                                          except.generic_string() + "/", 0) == 0)) {
            continue;
        }
        std::string line = relative.generic_string();
        if (entry.is_regular_file()) {
            std::ifstream in(entry.path(), std::ios::binary);
            line += " " + std::string(std::istreambuf_iterator<char>(in), {});
        } else {
            line += "/";
        }
        lines.push_back(line);
    }
    std::sort(lines.begin(), lines.end());
    std::string text;
    for (const std::string& line : lines) {
        text += line + "\n";
    }
    return text;
}

}  // namespace speedvane::testing
