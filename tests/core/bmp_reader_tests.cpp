// The BMP reader of POI icons: the forms it takes, and a reason for every file it refuses;
// and the 8-bit icon made from 24-bit colours.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "gpi/bmp_reader.h"
#include "gpi/icon.h"
#include "support/bmp_file.h"
#include "support/temp_folder.h"

namespace speedvane {
namespace {

using testing::bmp_file;
using testing::put_le;

// The colour of every pixel of an icon, row by row from the top.
std::vector<std::uint32_t> colours_of(const gpi::Icon& icon) {
    std::vector<std::uint32_t> colours;
    for (const std::uint8_t index : icon.pixels) {
        colours.push_back(icon.palette.at(index));
    }
    return colours;
}

const std::vector<std::uint32_t> kPalette = {0xFF00FF, 0xD01010, 0xFFFFFF, 0x000000};
// 3 x 2, so that every row of 8 bits has one byte of padding and of 24 bits three.
const std::vector<std::uint32_t> kIndices = {0, 1, 2, 3, 2, 0};
const std::vector<std::uint32_t> kColours = {0xFF00FF, 0xD01010, 0xFFFFFF,
                                             0x000000, 0xFFFFFF, 0xFF00FF};

std::string with_u32(std::string bytes, std::size_t at, std::uint32_t value) {
    std::string field;
    put_le(field, value, 4);
    return bytes.replace(at, 4, field);
}

TEST(BmpReader, ReadsTheFormsIconsComeIn) {
    struct Case {
        const char* name;
        std::string bytes;
        int width, height;
    };
    // Rows from the top: a negative height, the rows stored in the order they are shown (here
    // the rows of kIndices written the other way round, so that the image is the same).
    std::string top_down = bmp_file(3, 2, 8, {3, 2, 0, 0, 1, 2}, kPalette);
    top_down = with_u32(top_down, 22, static_cast<std::uint32_t>(-2));
    // A V5 header (124 bytes): the palette and pixels follow it.
    std::string v5 = bmp_file(3, 2, 24, kColours);
    v5.insert(54, std::string(124 - 40, '\0'));
    v5 = with_u32(with_u32(v5, 14, 124), 10, 14 + 124);
    // No colour count: a full palette of 256.
    std::vector<std::uint32_t> full(256, 0x123456);
    std::copy(kPalette.begin(), kPalette.end(), full.begin());
    const std::string counted_none = with_u32(bmp_file(3, 2, 8, kIndices, full), 46, 0);
    const Case cases[] = {
        {"8 bits, rows from the bottom", bmp_file(3, 2, 8, kIndices, kPalette), 3, 2},
        {"8 bits, rows from the top", top_down, 3, 2},
        {"24 bits", bmp_file(3, 2, 24, kColours), 3, 2},
        {"24 bits after a V5 header", v5, 3, 2},
        {"8 bits, palette size not given", counted_none, 3, 2},
        {"64 x 64, the largest",
         bmp_file(64, 64, 24, std::vector<std::uint32_t>(64 * 64, 0xFF00FF)), 64, 64},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const gpi::IconReading reading = gpi::read_bmp(c.bytes);
        ASSERT_TRUE(reading.icon) << reading.problem;
        EXPECT_EQ(reading.icon->width, c.width);
        EXPECT_EQ(reading.icon->height, c.height);
        if (c.width == 3) {
            EXPECT_EQ(colours_of(*reading.icon), kColours);
        }
    }
    // An 8-bit file keeps its palette as it is, unused colours included.
    EXPECT_EQ(gpi::read_bmp(counted_none).icon->palette, full);
}

TEST(BmpReader, SaysWhyAFileCannotBeAnIcon) {
    struct Case {
        const char* name;
        std::string bytes;
        const char* problem;
    };
    const std::string good = bmp_file(3, 2, 8, kIndices, kPalette);
    std::string os2 = good;
    os2 = with_u32(os2, 14, 12);
    const Case cases[] = {
        {"empty", "", "it is not a BMP file"},
        {"a PNG", "\x89PNG\r\n\x1a\n" + std::string(40, '\0'), "it is not a BMP file"},
        {"compressed", with_u32(good, 30, 1), "it is compressed"},
        {"16 bits", bmp_file(3, 2, 16, std::vector<std::uint32_t>(6, 0)),
         "it has 16 bits per pixel, where 8 or 24 can be used"},
        {"65 wide", bmp_file(65, 1, 24, std::vector<std::uint32_t>(65, 0)),
         "it is 65 x 1 pixels, where at most 64 x 64 can be used"},
        {"no width", with_u32(good, 18, 0),
         "it is 0 x 2 pixels, where at most 64 x 64 can be used"},
        {"the most negative height", with_u32(good, 22, 0x80000000u),
         "it is 3 x 2147483648 pixels, where at most 64 x 64 can be used"},
        {"cut in its pixels", good.substr(0, good.size() - 1), "it is cut short"},
        {"cut in its header", good.substr(0, 30), "it is cut short"},
        {"pixels said to lie past the end", with_u32(good, 10, 0xFFFFFFF0u), "it is cut short"},
        {"an OS/2 file", os2, "it is an OS/2 BMP file"},
        {"a pixel beyond its palette", bmp_file(3, 2, 8, {0, 1, 2, 3, 4, 0}, kPalette),
         "a pixel's colour is not in its palette"},
        {"a palette of 300", with_u32(good, 46, 300), "its palette is cut short or too long"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const gpi::IconReading reading = gpi::read_bmp(c.bytes);
        EXPECT_FALSE(reading.icon);
        EXPECT_EQ(reading.problem, c.problem);
    }
}

TEST(BmpReader, FilesThatCannotBeReadSaySo) {
    testing::TempFolder folder;
    EXPECT_EQ(gpi::read_bmp_file(folder / "missing.bmp").problem, "it cannot be read");
    EXPECT_EQ(gpi::read_bmp_file(folder.path()).problem, "it cannot be read");
    folder.write("huge.bmp", "BM" + std::string(2 << 20, '\0'));
    EXPECT_EQ(gpi::read_bmp_file(folder / "huge.bmp").problem, "it is too large for an icon");
    folder.write("good.bmp", bmp_file(3, 2, 24, kColours));
    ASSERT_TRUE(gpi::read_bmp_file(folder / "good.bmp").icon);
}

TEST(IconFromColours, ManyColoursBecomeACubeWithMagentaKept) {
    std::vector<std::uint32_t> colours;
    for (std::uint32_t i = 0; i < 64 * 64; ++i) {
        colours.push_back(i % 7 == 0 ? 0xFF00FF : (i * 2654435761u) & 0xFFFFFF);
    }
    colours[1] = 0xFE01FE;  // next to magenta, but not transparent
    const gpi::Icon icon = gpi::icon_from_colours(64, 64, colours);
    ASSERT_LE(icon.palette.size(), 256u);
    ASSERT_EQ(icon.pixels.size(), colours.size());
    for (std::size_t i = 0; i < colours.size(); ++i) {
        const std::uint32_t got = icon.palette.at(icon.pixels[i]);
        if (colours[i] == 0xFF00FF) {
            EXPECT_EQ(got, 0xFF00FFu);
            continue;
        }
        EXPECT_NE(got, 0xFF00FFu) << i;
        // Within half a step of the cube in each channel (steps of 51 for red and blue, 43 for
        // green); a colour whose nearest entry is magenta takes the next green instead.
        const std::uint32_t red = colours[i] >> 16, green = (colours[i] >> 8) & 0xFF,
                            blue = colours[i] & 0xFF;
        const bool beside_magenta = red >= 230 && green <= 21 && blue >= 230;
        for (int shift : {16, 8, 0}) {
            const int want = static_cast<int>((colours[i] >> shift) & 0xFF);
            const int have = static_cast<int>((got >> shift) & 0xFF);
            EXPECT_LE(std::abs(want - have), shift == 8 ? (beside_magenta ? 64 : 22) : 26) << i;
        }
    }
    // Few colours keep their own entries, in the order they are first met.
    const gpi::Icon few = gpi::icon_from_colours(3, 2, kColours);
    EXPECT_EQ(few.palette, (std::vector<std::uint32_t>{0xFF00FF, 0xD01010, 0xFFFFFF, 0x000000}));
    EXPECT_EQ(few.pixels, (std::vector<std::uint8_t>{0, 1, 2, 3, 2, 0}));
}

}  // namespace
}  // namespace speedvane
