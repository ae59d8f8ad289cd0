// Finding connected Garmin units: what GarminDevice.xml says, the mount table's lines, and the
// search over fake units in folders of the test's own.
#include <gtest/gtest.h>

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "common/failure.h"
#include "gps_unit/device_description.h"
#include "gps_unit/mount_table.h"
#include "gps_unit/unit_search.h"
#include "support/fake_unit.h"
#include "support/temp_folder.h"

namespace speedvane::gps_unit {
namespace {

using speedvane::testing::device_xml;
using speedvane::testing::make_fake_unit;
using speedvane::testing::TempFolder;

// One readable document and the values expected from it. The name becomes the last part of the
// test's name, so it must be unique in its suite and hold only letters, digits and underscores, as
// GoogleTest asks.
struct DescriptionCase {
    const char* name;
    std::string document;
    std::string model;
    std::string poi_folder;
    // Needed beside poi_folder because Garmin/POI is also the default: CustomPoiWithoutPath and
    // NoCustomPoi both expect that folder, and this flag tells a CustomPOI type that is listed
    // from one that is absent.
    bool has_custom_poi;
};

class DeviceDescriptionTest : public ::testing::TestWithParam<DescriptionCase> {};

TEST_P(DeviceDescriptionTest, ReadsModelAndPoiFolder) {
    const DescriptionCase& c = GetParam();
    // A refused document makes this throw Failure. Nothing here catches it, so GoogleTest fails
    // the case before any field is compared.
    const DeviceDescription description = read_device_description(c.document);
    EXPECT_EQ(description.model, c.model);
    EXPECT_EQ(description.poi_folder, c.poi_folder);
    EXPECT_EQ(description.has_custom_poi, c.has_custom_poi);
}

// Every element carries the gd prefix, so a search for the plain tag names would find nothing. The
// path equals the default folder, so the model and has_custom_poi are the values that show the
// prefixed elements were matched.
const std::string kPrefixed =
    "<?xml version=\"1.0\"?>\n<gd:Device xmlns:gd=\"http://www.garmin.com/xmlschemas/"
    "GarminDevice/v2\"><gd:Model><gd:Description>zumo 660</gd:Description></gd:Model>"
    "<gd:MassStorageMode><gd:DataType><gd:Name>CustomPOI</gd:Name><gd:File><gd:Location>"
    "<gd:Path>Garmin/POI</gd:Path><gd:FileExtension>GPI</gd:FileExtension></gd:Location>"
    "</gd:File></gd:DataType></gd:MassStorageMode></gd:Device>";

// A later schema version, an entity in the model, and a Path with backslashes, a leading
// separator and blanks around it on lines of their own.
const std::string kLaterSchema =
    "<Device xmlns=\"http://www.garmin.com/xmlschemas/GarminDevice/v3\"><Model><Description>\n"
    "   nüvi   2597 &amp; LMT\n</Description></Model><MassStorageMode><DataType>"
    "<Name>CustomPOI</Name><File><Location><Path>\n  \\Garmin\\POI\\Alerts  \n</Path>"
    "<FileExtension>gpi</FileExtension></Location></File></DataType></MassStorageMode>"
    "</Device>";

// Two files in the CustomPOI type: the one for "gpi" counts.
const std::string kTwoFiles =
    "<Device><Model><Description>Drive 52</Description></Model><MassStorageMode><DataType>"
    "<Name>CustomPOI</Name><File><Location><Path>Garmin/BMP</Path><FileExtension>bmp"
    "</FileExtension></Location></File><File><Location><Path>Garmin/POI</Path>"
    "<FileExtension>gpi</FileExtension></Location></File></DataType></MassStorageMode>"
    "</Device>";

// A Description and a Path outside Model and MassStorageMode/DataType are not the ones.
const std::string kElsewhere =
    "<Device><Model><Description>eTrex 30</Description></Model><GarminMode><MemoryRegion>"
    "<Description>Main</Description></MemoryRegion></GarminMode><MassStorageMode><UpdateFile>"
    "<Path>Elsewhere</Path></UpdateFile></MassStorageMode></Device>";

// LaterSchemaAndBackslashes shows the tidying: the Description loses its outer blanks, its inner
// run of three becomes one and the entity is decoded, giving "nüvi 2597 & LMT"; the Path loses its
// blanks and leading separator and gets forward slashes, giving Garmin/POI/Alerts. FileForGpi
// would give Garmin/BMP if the first File won. NoModel shows that a Device without a Description
// is still accepted, under the name "Garmin unit".
INSTANTIATE_TEST_SUITE_P(
    Documents, DeviceDescriptionTest,
    ::testing::Values(DescriptionCase{"GarminPoi", device_xml("nüvi 2597", "Garmin/POI"),
                                      "nüvi 2597", "Garmin/POI", true},
                      DescriptionCase{"AnotherPath", device_xml("Drive 61", "POI/Custom"),
                                      "Drive 61", "POI/Custom", true},
                      DescriptionCase{"CustomPoiWithoutPath", device_xml("An SD Card", ""),
                                      "An SD Card", "Garmin/POI", true},
                      DescriptionCase{"NoCustomPoi", device_xml("nüvi 200", std::nullopt),
                                      "nüvi 200", "Garmin/POI", false},
                      DescriptionCase{"NamespacePrefix", kPrefixed, "zumo 660", "Garmin/POI", true},
                      DescriptionCase{"LaterSchemaAndBackslashes", kLaterSchema, "nüvi 2597 & LMT",
                                      "Garmin/POI/Alerts", true},
                      DescriptionCase{"FileForGpi", kTwoFiles, "Drive 52", "Garmin/POI", true},
                      DescriptionCase{"OnlyTheirOwnElements", kElsewhere, "eTrex 30", "Garmin/POI",
                                      false},
                      DescriptionCase{"NoModel", "<Device><Id>1</Id></Device>", "Garmin unit",
                                      "Garmin/POI", false}),
    [](const auto& info) { return std::string(info.param.name); });

// A document that must be refused, with words its failure must contain. The reasons differ by
// stage: the text is not XML, the root is the wrong element, or the POI folder leaves the unit.
struct RefusedCase {
    const char* name;
    std::string document;
    std::string said;  // a part of the one line
};

class RefusedDescriptionTest : public ::testing::TestWithParam<RefusedCase> {};

TEST_P(RefusedDescriptionTest, SaysWhyInOneLine) {
    const RefusedCase& c = GetParam();
    // Caught by hand because EXPECT_THROW would check the type but not the wording. FAIL returns
    // from the test without throwing a Failure, so the handler below can't swallow it.
    try {
        read_device_description(c.document);
        FAIL() << "accepted";
    } catch (const Failure& failure) {
        EXPECT_NE(failure.description().find(c.said), std::string::npos) << failure.description();
        // The document of NotXml holds line breaks itself, so quoting it, or passing on a parser
        // message of several lines unchanged, would break this rule.
        EXPECT_EQ(failure.description().find('\n'), std::string::npos);
    }
}

// Truncated relies on device_xml giving more than 400 bytes: substr returns a shorter text whole,
// and that document is accepted in the suite above. In EntityExpansion each of the six levels b to
// h repeats the one below it 16 times, so h would stand for 16^6, about 16.8 million, copies of a;
// the refusal must come before that text is built.
INSTANTIATE_TEST_SUITE_P(
    Documents, RefusedDescriptionTest,
    ::testing::Values(
        RefusedCase{"NotXml", "MODEL=nuvi 2597\nPOI=Garmin/POI\n", "not well-formed XML"},
        RefusedCase{"Empty", "", "not well-formed XML"},
        RefusedCase{"Truncated", device_xml("nüvi 2597", "Garmin/POI").substr(0, 400),
                    "not well-formed XML"},
        RefusedCase{"NotADevice", "<gpx><Model><Description>x</Description></Model></gpx>",
                    "root element is not Device"},
        RefusedCase{"ClimbsOut", device_xml("nüvi 2597", "Garmin/../../etc"),
                    "POI folder outside the unit ('Garmin/../../etc')"},
        RefusedCase{"DriveLetter", device_xml("nüvi 2597", "C:\\Garmin\\POI"),
                    "POI folder outside the unit"},
        // Entities that expand without bound are stopped by the parser, not followed.
        RefusedCase{"EntityExpansion",
                    "<!DOCTYPE d [<!ENTITY a \"aaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaa\">"
                    "<!ENTITY b \"&a;&a;&a;&a;&a;&a;&a;&a;&a;&a;&a;&a;&a;&a;&a;&a;\">"
                    "<!ENTITY c \"&b;&b;&b;&b;&b;&b;&b;&b;&b;&b;&b;&b;&b;&b;&b;&b;\">"
                    "<!ENTITY e \"&c;&c;&c;&c;&c;&c;&c;&c;&c;&c;&c;&c;&c;&c;&c;&c;\">"
                    "<!ENTITY f \"&e;&e;&e;&e;&e;&e;&e;&e;&e;&e;&e;&e;&e;&e;&e;&e;\">"
                    "<!ENTITY g \"&f;&f;&f;&f;&f;&f;&f;&f;&f;&f;&f;&f;&f;&f;&f;&f;\">"
                    "<!ENTITY h \"&g;&g;&g;&g;&g;&g;&g;&g;&g;&g;&g;&g;&g;&g;&g;&g;\">]>"
                    "<Device><Model><Description>&h;</Description></Model></Device>",
                    "not well-formed XML"}),
    [](const auto& info) { return std::string(info.param.name); });

// The lines have one, two and no optional fields (shared:1; shared:20 master:3; none), so the file
// system type can't be taken from a fixed position: it is the first field after the lone hyphen.
// The escapes are octal character codes: 040 is a blank, 011 a tab and 134 a backslash.
TEST(MountTableTest, DecodesOctalEscapesAndSkipsOptionalFields) {
    const std::string table =
        "22 1 8:1 / / rw,relatime shared:1 - ext4 /dev/sda1 rw\n"
        "41 22 8:17 / /media/anna/MY\\040GARMIN rw,nosuid,nodev shared:20 master:3 - vfat "
        "/dev/sdb1 rw,uid=1000\n"
        "42 22 8:33 / /media/tab\\011and\\134slash rw - vfat /dev/sdc1 rw\n"
        "43 22 0:5 / /proc rw - proc proc rw\n"
        "broken line\n"
        "44 22 0:6 / relative rw - tmpfs tmpfs rw\n"
        "45 22 0:7 / /run/user/1000/gvfs rw,nosuid - fuse.gvfsd-fuse gvfsd-fuse rw";
    const std::vector<MountEntry> entries = read_mount_table(table);
    // Seven lines give five entries: "broken line" lacks the fields, and "relative" is not an
    // absolute mount point. Neither stops the lines after it from being read, and the last line
    // needs no line break. ASSERT, because the indexes below rely on the count.
    ASSERT_EQ(entries.size(), 5u);
    EXPECT_EQ(entries[0].mount_point, "/");
    EXPECT_EQ(entries[1].mount_point, "/media/anna/MY GARMIN");
    EXPECT_EQ(entries[1].file_system, "vfat");
    EXPECT_EQ(entries[2].mount_point, "/media/tab\tand\\slash");
    // The proc mount is still listed: reading the table drops no entry for its type. That choice
    // belongs to may_hold_a_unit.
    EXPECT_EQ(entries[3].file_system, "proc");
    EXPECT_EQ(entries[4].file_system, "fuse.gvfsd-fuse");
    EXPECT_TRUE(may_hold_a_unit("vfat"));
    EXPECT_TRUE(may_hold_a_unit("tmpfs"));
    EXPECT_FALSE(may_hold_a_unit("proc"));
    EXPECT_FALSE(may_hold_a_unit("nfs4"));
    // A gvfs mount is turned down here although MTP units appear beneath it, because the search
    // reaches those through UnitPlaces::gvfs_folder instead.
    EXPECT_FALSE(may_hold_a_unit("fuse.gvfsd-fuse"));
}

// Fake units in folders of the test, found through a mount table that names them, and
// through a gvfs folder laid out as the desktop lays out MTP units.
class UnitSearchTest : public ::testing::Test {
  protected:
    // Builds one line in the format read_mount_table takes, ending in a line break so that lines
    // can be joined with +.
    std::string mount_line(int id, const std::filesystem::path& point, const char* type) {
        std::string escaped;
        // Fields are separated by blanks, so the one in "NUVI 2597" must be written as \040 or the
        // path would end at NUVI. No other character is escaped, so the path must hold no tab,
        // line break or backslash.
        for (char c : point.string()) {
            escaped += c == ' ' ? std::string("\\040") : std::string(1, c);
        }
        // The id also serves as the device's minor number and in its /dev name, so two lines with
        // different ids look like two devices even when the mount point is the same.
        return std::to_string(id) + " 22 8:" + std::to_string(id) + " / " + escaped +
               " rw,nosuid shared:9 - " + type + " /dev/sd" + std::to_string(id) + " rw\n";
    }

    // GoogleTest builds a new fixture for each test, so no test sees the units another one made.
    TempFolder folder;
};

TEST_F(UnitSearchTest, FindsUnitsInTheMountTableAndUnderGvfs) {
    const std::filesystem::path blanks = folder / "media/anna/NUVI 2597";
    const std::filesystem::path other = folder / "media/anna/DRIVE";
    const std::filesystem::path broken = folder / "media/anna/BROKEN";
    const std::filesystem::path stick = folder / "media/anna/STICK";
    const std::filesystem::path network = folder / "net/share";
    make_fake_unit(blanks, device_xml("nüvi 2597", "Garmin/POI"));
    make_fake_unit(other, device_xml("Drive 61", "POI/Custom"));
    make_fake_unit(broken, "not xml at all");
    // A plain memory stick: a suitable file system but no GarminDevice.xml. It must turn up
    // neither as a unit nor as an unusable one.
    std::filesystem::create_directories(stick);
    // A complete, readable unit, so its nfs4 type in the mount table is the only thing that can
    // keep it out of the result.
    make_fake_unit(network, device_xml("On a server", "Garmin/POI"));
    const std::filesystem::path gvfs = folder / "run/user/1000/gvfs";
    const std::filesystem::path storage =
        gvfs / "mtp:host=091e_4cf8_0000c8a1b2c3" / "Internal Storage";
    // The unit's root is the storage folder inside the mtp: folder, so the search has to go one
    // level deeper here than for a mount point. The smb-share folder made next is a neighbour that
    // must add nothing.
    make_fake_unit(storage, device_xml("Drive 52", "Garmin/POI"));
    std::filesystem::create_directories(gvfs / "smb-share:server=nas,share=music");

    UnitPlaces places;
    places.mount_table = mount_line(1, blanks, "vfat") + mount_line(2, stick, "vfat") +
                         mount_line(3, broken, "vfat") + mount_line(4, other, "vfat") +
                         mount_line(5, network, "nfs4") +
                         // The same unit mounted a second time is one unit.
                         mount_line(6, blanks, "vfat");
    places.gvfs_folder = gvfs;
    const FoundUnits found = find_units(places);

    ASSERT_EQ(found.units.size(), 3u);
    EXPECT_EQ(found.units[0].root, blanks);
    EXPECT_EQ(found.units[0].description.model, "nüvi 2597");
    EXPECT_EQ(found.units[0].poi_folder(), blanks / "Garmin/POI");
    EXPECT_EQ(found.units[1].root, other);
    EXPECT_EQ(found.units[1].description.poi_folder, "POI/Custom");
    EXPECT_EQ(found.units[2].root, storage);
    EXPECT_EQ(found.units[2].description.model, "Drive 52");
    // One broken unit doesn't end the search: it is set aside with its reason, and DRIVE, which
    // comes after it in the table, is still found.
    ASSERT_EQ(found.unusable.size(), 1u);
    EXPECT_EQ(found.unusable[0].root, broken);
    EXPECT_NE(found.unusable[0].reason.find("is not a GPS unit Speedvane can use"),
              std::string::npos);
    // The reason holds both the general sentence and the cause that read_device_description gave.
    EXPECT_NE(found.unusable[0].reason.find("not well-formed XML"), std::string::npos);
}

TEST_F(UnitSearchTest, NothingConnected) {
    UnitPlaces places;
    places.mount_table = mount_line(1, folder.path(), "ext4");
    // This folder is never created. A missing gvfs folder has to count as no MTP units, not as an
    // error.
    places.gvfs_folder = folder / "no-gvfs-here";
    const FoundUnits found = find_units(places);
    EXPECT_TRUE(found.units.empty());
    EXPECT_TRUE(found.unusable.empty());
}

// read_unit takes one folder the user names. Unlike find_units, which collects broken units in a
// list, it throws a Failure when the folder can't be used.
TEST_F(UnitSearchTest, ANamedUnitItsGarminFolderOrNoUnit) {
    const std::filesystem::path root = folder / "GARMIN";
    make_fake_unit(root, device_xml("nüvi 2597", "Garmin/POI"));
    EXPECT_EQ(read_unit(root).root, root);
    // Naming the Garmin folder inside the unit gives the unit's root, one level up, so
    // poi_folder() doesn't end up as Garmin/Garmin/POI.
    EXPECT_EQ(read_unit(root / "Garmin").root, root);

    std::filesystem::create_directories(folder / "empty");
    try {
        read_unit(folder / "empty");
        FAIL() << "accepted a folder without GarminDevice.xml";
    } catch (const Failure& failure) {
        // The kind sets a folder with no description file apart from a unit whose file is there
        // but can't be read, as with BAD below.
        EXPECT_EQ(failure.kind(), FailureKind::FileNotFound);
        EXPECT_NE(failure.description().find("holds no Garmin/GarminDevice.xml"),
                  std::string::npos);
    }
    EXPECT_THROW(read_unit(folder / "missing"), Failure);
    make_fake_unit(folder / "BAD", "<Device><Model>");
    try {
        read_unit(folder / "BAD");
        FAIL() << "accepted a broken GarminDevice.xml";
    } catch (const Failure& failure) {
        EXPECT_NE(failure.description().find("is not a GPS unit Speedvane can use"),
                  std::string::npos);
    }
}

}  // namespace
}  // namespace speedvane::gps_unit
