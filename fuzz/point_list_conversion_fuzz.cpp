// One point-list conversion of any bytes, in miles per hour with Standard alerts and in
// kilometres per hour with Always Shown, into a scratch folder that already holds a GPX file.
// After a success: the GPX file is complete, well-formed UTF-8 XML whose waypoints have valid
// coordinates, the status line counts the lines, and the list was renamed unchanged. After a
// failure: the list and the earlier GPX file are as they were, nothing else is in the folder,
// no status line was logged and the description names the line and the file.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "common/failure.h"
#include "common/number_reading.h"
#include "conversion/point_list_conversion.h"
#include "fuzz_support.h"
#include "support/fake_host.h"

namespace {

using speedvane::Failure;
using speedvane::FailureKind;

constexpr std::string_view kDeclaration =
    "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"no\" ?>\r\n";
constexpr std::string_view kFooter = "</gpx>\r\n";
constexpr std::string_view kEarlierGpx = "an earlier GPX file\r\n";

// Lines as the conversion counts them: CR LF, lone CR and lone LF each end one; a last line
// without a line end counts too.
std::uint64_t count_lines(std::string_view text) {
    std::uint64_t lines = 0;
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '\n' || text[i] == '\r') {
            ++lines;
            if (text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n') {
                ++i;
            }
        } else if (i + 1 == text.size()) {
            ++lines;
        }
    }
    return lines;
}

// Checks that the text is UTF-8 made of characters XML 1.0 allows; returns what is wrong.
std::string xml_characters_problem(std::string_view text) {
    const auto* b = reinterpret_cast<const unsigned char*>(text.data());
    for (std::size_t i = 0; i < text.size();) {
        std::uint32_t code = b[i];
        std::size_t length = 1;
        if (code >= 0x80) {
            length = code >= 0xF0 ? 4 : code >= 0xE0 ? 3 : code >= 0xC0 ? 2 : 0;
            if (length == 0 || i + length > text.size()) {
                return "bad UTF-8 at byte " + std::to_string(i);
            }
            code &= 0x7Fu >> length;
            for (std::size_t k = 1; k < length; ++k) {
                if ((b[i + k] & 0xC0u) != 0x80u) {
                    return "bad UTF-8 at byte " + std::to_string(i);
                }
                code = (code << 6) | (b[i + k] & 0x3Fu);
            }
            static constexpr std::uint32_t kShortest[5] = {0, 0, 0x80, 0x800, 0x10000};
            if (code < kShortest[length] || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF)) {
                return "bad UTF-8 at byte " + std::to_string(i);
            }
        }
        if ((code < 0x20 && code != '\t' && code != '\r' && code != '\n') || code == 0xFFFE ||
            code == 0xFFFF) {
            return "character XML cannot hold at byte " + std::to_string(i);
        }
        i += length;
    }
    return {};
}

bool is_name_char(char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == ':' ||
           c == '_' || c == '-' || c == '.';
}

// Checks entity references in text or attribute values: only the predefined five.
bool references_ok(std::string_view text) {
    for (std::size_t at = text.find('&'); at != std::string_view::npos;
         at = text.find('&', at + 1)) {
        std::string_view rest = text.substr(at);
        if (!rest.starts_with("&amp;") && !rest.starts_with("&lt;") && !rest.starts_with("&gt;") &&
            !rest.starts_with("&quot;") && !rest.starts_with("&apos;")) {
            return false;
        }
    }
    return true;
}

// The value of attribute name in a start tag's attribute text, or nothing.
std::optional<std::string_view> attribute(std::string_view attributes, std::string_view name) {
    std::string key = " " + std::string(name) + "=\"";
    std::size_t at = attributes.find(key);
    if (at == std::string_view::npos) {
        return std::nullopt;
    }
    std::size_t start = at + key.size();
    return attributes.substr(start, attributes.find('"', start) - start);
}

// A well-formedness check of the element structure after the declaration: balanced tags,
// quoted attributes free of "<", only predefined references, one root "gpx"; and every wpt
// carries a latitude and longitude that GPX accepts. Returns what is wrong.
std::string structure_problem(std::string_view body) {
    std::vector<std::string_view> open;
    bool root_seen = false;
    std::size_t i = 0;
    while (i < body.size()) {
        std::size_t lt = body.find('<', i);
        std::string_view text = body.substr(i, lt - i);
        if (!references_ok(text)) {
            return "bad reference in text";
        }
        if (open.empty() && text.find_first_not_of("\r\n") != std::string_view::npos) {
            return "text outside the root";
        }
        if (lt == std::string_view::npos) {
            break;
        }
        std::size_t gt = body.find('>', lt);
        if (gt == std::string_view::npos) {
            return "unclosed tag";
        }
        std::string_view tag = body.substr(lt + 1, gt - lt - 1);
        const bool closing = tag.starts_with('/');
        if (closing) {
            tag.remove_prefix(1);
        }
        std::size_t name_end = 0;
        while (name_end < tag.size() && is_name_char(tag[name_end])) {
            ++name_end;
        }
        const std::string_view name = tag.substr(0, name_end);
        const std::string_view attributes = tag.substr(name_end);
        if (name.empty()) {
            return "tag without a name";
        }
        if (closing) {
            if (!attributes.empty() || open.empty() || open.back() != name) {
                return "unbalanced </" + std::string(name) + ">";
            }
            open.pop_back();
        } else {
            // Attributes: blank, name, =, "value"; the value holds no "<" and no quote.
            std::size_t quotes = 0;
            for (char c : attributes) {
                quotes += c == '"';
            }
            if (quotes % 2 != 0 || attributes.find('<') != std::string_view::npos ||
                !references_ok(attributes)) {
                return "bad attributes in <" + std::string(name) + ">";
            }
            if (open.empty()) {
                if (root_seen || name != "gpx") {
                    return "a second root or a root other than gpx";
                }
                root_seen = true;
            }
            if (name == "wpt") {
                auto lat = attribute(attributes, "lat");
                auto lon = attribute(attributes, "lon");
                auto latitude = lat ? speedvane::parse_plain_decimal(*lat) : std::nullopt;
                auto longitude = lon ? speedvane::parse_plain_decimal(*lon) : std::nullopt;
                if (!latitude || *latitude < -90 || *latitude > 90 || !longitude ||
                    *longitude < -180 || *longitude >= 180) {
                    return "a waypoint with coordinates GPX does not accept";
                }
            }
            open.push_back(name);
        }
        i = gt + 1;
    }
    if (!open.empty() || !root_seen) {
        return "the root is not closed";
    }
    return {};
}

struct Mode {
    bool miles_per_hour;
    bool always_shown;
};

void convert_once(const speedvane::fuzz::ScratchFolder& folder, std::string_view list, Mode mode) {
    using namespace speedvane;
    folder.clear();
    const auto list_path = folder.path() / "Fixed.csv";
    const auto gpx_path = folder.path() / "Fixed.gpx";
    fuzz::write_file(list_path, list);
    fuzz::write_file(gpx_path, kEarlierGpx);

    testing::FakeHost host;
    host.mph = mode.miles_per_hour;
    host.always = mode.always_shown;
    host.table.set_titles(alert_table_titles(mode.miles_per_hour ? "mph" : "kph"));
    host.table.append_row({"Fixed", "30", mode.miles_per_hour ? "100" : "50", "2"});
    host.table.append_row({"Fixed", "50", mode.miles_per_hour ? "250" : "12.5", "3"});
    host.table.append_row({"Unknown", "Unknown", mode.miles_per_hour ? "300" : "", "0"});

    const std::uint64_t lines = count_lines(list);
    // A list that opens with a UTF-16 byte order mark is refused as a whole, before line 1.
    const bool utf16 = list.starts_with("\xFF\xFE") || list.starts_with("\xFE\xFF");
    try {
        const std::uint64_t converted = convert_point_list(list_path.string(), "Fixed.csv", host);
        FUZZ_CHECK(!utf16, "a UTF-16 list converted");
        FUZZ_CHECK(converted == lines, "line count");
        FUZZ_CHECK(
            host.status_box == "Converted 'Fixed.csv' - " + std::to_string(lines) + " Items\r\n",
            "status line: " + host.status_box);
        FUZZ_CHECK(folder.listing() == "Fixed.csv.old\nFixed.gpx\n", "left: " + folder.listing());
        FUZZ_CHECK(fuzz::read_file(folder.path() / "Fixed.csv.old") == list,
                   "the renamed list differs from the list");
        const std::string gpx = fuzz::read_file(gpx_path);
        FUZZ_CHECK(gpx.starts_with(kDeclaration) && gpx.ends_with(kFooter), "incomplete GPX");
        const std::string characters = xml_characters_problem(gpx);
        FUZZ_CHECK(characters.empty(), characters);
        const std::string structure =
            structure_problem(std::string_view(gpx).substr(kDeclaration.size()));
        FUZZ_CHECK(structure.empty(), structure);
    } catch (const Failure& failure) {
        const FailureKind kind = failure.kind();
        if (utf16) {
            FUZZ_CHECK(failure.description() ==
                           "Invalid character: 'Fixed.csv' is UTF-16; save it "
                           "as UTF-8 or Windows Western",
                       "unexpected failure of a UTF-16 list: " + failure.description());
        } else {
            FUZZ_CHECK(
                kind == FailureKind::SubscriptOutOfRange || kind == FailureKind::TypeMismatch ||
                    kind == FailureKind::InvalidLatitude || kind == FailureKind::InvalidLongitude ||
                    kind == FailureKind::InvalidCharacter,
                "unexpected failure: " + failure.description());
            FUZZ_CHECK(failure.line() >= 1 && static_cast<std::uint64_t>(failure.line()) <= lines,
                       "failure line " + std::to_string(failure.line()));
            const std::string where =
                " in line " + std::to_string(failure.line()) + " of 'Fixed.csv'";
            FUZZ_CHECK(failure.description().find(where) != std::string::npos,
                       "description without its line and file: " + failure.description());
        }
        FUZZ_CHECK(failure.description().size() < 300, "a message that grows with the input");
        FUZZ_CHECK(host.status_box.empty(), "status line after a failure");
        FUZZ_CHECK(folder.listing() == "Fixed.csv\nFixed.gpx\n", "left: " + folder.listing());
        FUZZ_CHECK(fuzz::read_file(list_path) == list, "the list changed");
        FUZZ_CHECK(fuzz::read_file(gpx_path) == kEarlierGpx, "the earlier GPX file changed");
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static const speedvane::fuzz::ScratchFolder folder;
    const std::string_view list(reinterpret_cast<const char*>(data), size);
    convert_once(folder, list, Mode{true, false});
    convert_once(folder, list, Mode{false, true});
    return 0;
}
