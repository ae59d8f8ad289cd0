// The text-level pieces of reading a point list: its lines, their check for UTF-8 and for
// what XML cannot hold, and the Windows code page read as UTF-8.

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "common/utf8_character.h"
#include "conversion/line_check.h"
#include "conversion/text_line_reader.h"
#include "conversion/windows1252.h"
#include "support/temp_folder.h"

namespace speedvane {
namespace {

std::vector<std::string> all_lines(const std::string& bytes) {
    testing::TempFolder folder;
    folder.write("list.csv", bytes);
    TextLineReader reader;
    int error = 0;
    EXPECT_TRUE(reader.open(folder / "list.csv", error));
    std::vector<std::string> lines;
    std::string_view line;
    while (reader.next_line(line)) {
        lines.emplace_back(line);
    }
    EXPECT_EQ(reader.bytes_consumed(), bytes.size());
    return lines;
}

TEST(TextLineReader, EndsLinesAtCrLfLfAndCr) {
    using Lines = std::vector<std::string>;
    EXPECT_EQ(all_lines(""), Lines{});
    EXPECT_EQ(all_lines("a\r\nb\r\n"), (Lines{"a", "b"}));
    EXPECT_EQ(all_lines("a\r\nb"), (Lines{"a", "b"}));
    EXPECT_EQ(all_lines("a\nb\rc"), (Lines{"a", "b", "c"}));
    EXPECT_EQ(all_lines("a\r\n\r\n"), (Lines{"a", ""}));
    EXPECT_EQ(all_lines("\r\r\n"), (Lines{"", ""}));
}

TEST(TextLineReader, LinesLongerThanOneReadBlockAndCrLfAcrossBlocks) {
    const std::string long_line(3 * (1 << 20) + 7, 'x');
    const std::string block_edge = std::string((1 << 20) - 1, 'y') + "\r\nz";
    EXPECT_EQ(all_lines(long_line + "\r\nend"), (std::vector<std::string>{long_line, "end"}));
    EXPECT_EQ(all_lines(block_edge),
              (std::vector<std::string>{std::string((1 << 20) - 1, 'y'), "z"}));
}

TEST(LineCheck, ChecksUtf8AndForbiddenCharacters) {
    EXPECT_TRUE(check_line("Caf\xC3\xA9 \xE2\x82\xAC \xF0\x9F\x9A\x97").valid_utf8);
    EXPECT_FALSE(check_line("Caf\xE9").valid_utf8);       // Windows-1252
    EXPECT_FALSE(check_line("\xC0\xAF").valid_utf8);      // overlong
    EXPECT_FALSE(check_line("\xED\xA0\x80").valid_utf8);  // surrogate
    EXPECT_FALSE(check_line("\xE2\x82").valid_utf8);      // cut short
    EXPECT_EQ(check_line("tab\tok").forbidden_at, std::string_view::npos);
    const LineCheck nul = check_line(std::string("a\0b", 3));
    EXPECT_EQ(nul.forbidden_at, 1u);
    EXPECT_EQ(nul.forbidden_code, 0u);
    EXPECT_EQ(check_line("x\xEF\xBF\xBE").forbidden_code, 0xFFFEu);
    EXPECT_EQ(check_line("\xE9\x1F").forbidden_at, 1u);  // controls count in 1252 text too
}

// The line check reads UTF-8 inside its own scan, eight bytes at a time where they are plain
// ASCII: every sequence must come out as the decoder alone judges it. Every lead byte from 0x80
// alone and with every second byte; then three and four bytes at the edges of the
// continuation range and outside it.
TEST(LineCheck, JudgesUtf8AsTheSharedDecoderDoes) {
    const auto decodes = [](std::string_view text) {
        while (!text.empty()) {
            std::uint32_t code = 0;
            const std::size_t length = utf8_character_at(text, code);
            if (length == 0) {
                return false;
            }
            text.remove_prefix(length);
        }
        return true;
    };
    std::vector<std::string> texts;
    const std::vector<unsigned> edges = {0x41, 0x7F, 0x80, 0x8F, 0x90, 0x9F, 0xA0, 0xBF, 0xC0};
    for (unsigned lead = 0x80; lead <= 0xFF; ++lead) {
        texts.emplace_back(1, static_cast<char>(lead));
        for (unsigned second = 0; second <= 0xFF; ++second) {
            texts.push_back({static_cast<char>(lead), static_cast<char>(second)});
        }
        for (const unsigned second : edges) {
            for (const unsigned third : edges) {
                texts.push_back(
                    {static_cast<char>(lead), static_cast<char>(second), static_cast<char>(third)});
                for (const unsigned fourth : edges) {
                    texts.push_back({static_cast<char>(lead), static_cast<char>(second),
                                     static_cast<char>(third), static_cast<char>(fourth)});
                }
            }
        }
    }
    for (const std::string& text : texts) {
        ASSERT_EQ(check_line(text).valid_utf8, decodes(text)) << ::testing::PrintToString(text);
    }
}

TEST(Windows1252, DecodesAsUtf8) {
    std::string out;
    append_windows1252_as_utf8(out, "Caf\xE9 \x80 \x9C \x81");
    EXPECT_EQ(out, "Caf\xC3\xA9 \xE2\x82\xAC \xC5\x93 \xC2\x81");
}

}  // namespace
}  // namespace speedvane
