/*
 * Checks how a list line is parted into at most four fields when quotes may hold commas, first on
 * the splitter alone and then through a whole conversion. The splitter tests go through one helper
 * that cuts the rebuilt text at the reported separators, once for a table of hand-written lines
 * and once for random lines compared with a simple model. The conversion tests share a fixture
 * with a temporary folder, a fake host and a small alert table: a list is written as Fixed.csv,
 * converted, and the bytes of Fixed.gpx are compared with golden files or with text built from
 * waypoints.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <random>
#include <string>
#include <vector>

#include "conversion/point_list_conversion.h"
#include "conversion/quoted_fields.h"
#include "support/expected_gpx.h"
#include "support/fake_host.h"
#include "support/temp_folder.h"

namespace speedvane {
namespace {

namespace fs = std::filesystem;
using testing::extension_block;
using testing::read_bytes;
using testing::waypoint;

// The fields of the rebuilt line, parted at its separators.
std::vector<std::string> split(std::string_view line) {
    // The fields are copied into strings, so the result does not depend on the splitter or the
    // rebuilt line, which both end with this call.
    QuotedLineSplitter splitter;
    const QuotedLine rebuilt = splitter.split(line);
    std::vector<std::string> fields;
    std::size_t start = 0;
    const std::string_view text = rebuilt.text.text();
    // Separators are offsets into the rebuilt text, not into the line passed in. For 1,"a,b" the
    // rebuilt text is 1,a,b with one separator at offset 1; the second comma is text and is not
    // listed. There is one field more than there are separators.
    for (std::size_t i = 0; i < rebuilt.separator_count; ++i) {
        EXPECT_EQ(text[rebuilt.separators[i]], ',');
        fields.emplace_back(text.substr(start, rebuilt.separators[i] - start));
        // After a comma at the very end, start equals the size of the text. For "1",2, the rebuilt
        // text 1,2, has its last separator at 3, so start becomes 4 and the substr after the loop
        // gives the empty last field instead of throwing.
        start = rebuilt.separators[i] + 1;
    }
    fields.emplace_back(text.substr(start));
    // As after a line from the reader, the bytes after the rebuilt line can be read.
    EXPECT_EQ(std::string(text.data() + text.size(), kLinePadding),
              std::string(kLinePadding, '\0'));
    return fields;
}

// One line and the fields expected from it, in order; the name only labels a failure.
struct SplitCase {
    const char* name;
    std::string line;
    std::vector<std::string> fields;
};

// The cases fix these rules. A field is quoted when its first character after blanks is a quote,
// and the closing quote is the first single one followed by optional blanks and then a comma or
// the line's end. A doubled quote inside stands for one quote and closes nothing; other quotes are
// dropped. In "Say "hi", now",x the quote after hi stands before a comma and closes the field, so
// the fourth field is " now" and x is ignored. Without a closing quote the commas split as usual.
TEST(QuotedLineSplitter, QuotedFieldsKeepTheirCommas) {
    const std::vector<SplitCase> cases = {
        {"quoted name and comment with commas",
         R"(-94.70000,38.80000,"Camera A1, northbound@30","Exit 4, junction")",
         {"-94.70000", "38.80000", "Camera A1, northbound@30", "Exit 4, junction"}},
        {"unquoted name, quoted comment with a comma",
         R"(-94.76416,38.81227,Depot,"1200 E. 151st Street Olathe,KS 66062 913/397.8300")",
         {"-94.76416", "38.81227", "Depot", "1200 E. 151st Street Olathe,KS 66062 913/397.8300"}},
        {"every field quoted", R"("1","2","Cam@30","Note")", {"1", "2", "Cam@30", "Note"}},
        {"blanks around the quotes stay", "1, \"a,b\" ,\t\"c,d\"\t", {"1", " a,b ", "\tc,d\t"}},
        {"empty quoted fields", R"("",,"")", {"", "", ""}},
        {"a quote inside a quoted field is removed",
         R"(1,2,"Say "hi there" now,x")",
         {"1", "2", "Say hi there now,x"}},
        {"a doubled quote is one quote of the text", R"(1,2,"a""b,c")", {"1", "2", "a\"b,c"}},
        {"doubled quotes around a word",
         R"(1,2,"The ""Bridge"" camera@30",x)",
         {"1", "2", "The \"Bridge\" camera@30", "x"}},
        {"a doubled quote right before the closing one",
         R"(1,2,"12"" gauge""",x)",
         {"1", "2", "12\" gauge\"", "x"}},
        {"a field of one quote", R"(1,2,"""",x)", {"1", "2", "\"", "x"}},
        {"doubled quotes outside a quoted field are removed",
         R"(1,2,a""b,x)",
         {"1", "2", "ab", "x"}},
        {"a doubled quote never closes the field", R"(1,2,"a"",b",c)", {"1", "2", "a\",b", "c"}},
        {"the first quote before a comma closes the field",
         R"(1,2,"Say "hi", now",x)",
         {"1", "2", "Say hi", " now"}},
        {"an unclosed quote is removed and the commas split",
         R"(1,2,"Cam,x)",
         {"1", "2", "Cam", "x"}},
        {"a quote followed by text closes nothing", R"(1,2,"Cam"era,x)", {"1", "2", "Camera", "x"}},
        {"a quote followed by blanks and text closes nothing",
         R"(1,2,"a" b,c)",
         {"1", "2", "a b", "c"}},
        {"a quote within an unquoted field is removed",
         R"(1,2,Ca"m,"x,y")",
         {"1", "2", "Cam", "x,y"}},
        {"a field is quoted only when it begins with the quote",
         R"(1,2,x "a,b")",
         {"1", "2", "x a", "b"}},
        {"the fourth field ends at its closing quote", R"(1,2,n,"c,d",e)", {"1", "2", "n", "c,d"}},
        {"fields after the fourth are ignored", R"(1,2,n,c,"x,y",z)", {"1", "2", "n", "c"}},
        {"one quoted field holding the coordinates", R"("1,2")", {"1,2"}},
        {"a comma at the end gives an empty field", R"("1",2,)", {"1", "2", ""}},
        {"a lone quote", "\"", {""}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(split(c.line), c.fields);
    }
}

// A quoted field that holds no comma and no doubled quote gives the same text as the same
// field with every quote removed: lines made of such fields split exactly as "remove every
// quote, then split at every comma" does, whatever blanks and stray quotes they hold.
TEST(QuotedLineSplitter, WithoutCommasInQuotesSplitsLikeQuoteRemoval) {
    // The fixed seed and the plain remainder in pick give the same lines on every run and
    // platform, so a failure can be repeated; the standard's distributions may differ between
    // libraries.
    std::mt19937 random(14);
    // No comma here: commas come only from the joining step below, so a drawn character never adds
    // a field.
    const std::string alphabet = "ab@1 \"";
    // Gives a number from 0 to n - 1; n must be above zero.
    auto pick = [&](int n) { return static_cast<int>(random() % static_cast<unsigned>(n)); };
    for (int round = 0; round < 20000; ++round) {
        std::string line;
        // One to six fields, so that lines with more than the four kept fields come up too.
        const int field_count = 1 + pick(6);
        for (int f = 0; f < field_count; ++f) {
            if (f > 0) {
                line += ',';
            }
            // Up to two leading blanks, which must not stop a following quote from opening the
            // field.
            std::string field(static_cast<std::size_t>(pick(3)), ' ');
            const bool opened = pick(2) == 0;
            if (opened) {
                field += '"';
            }
            for (int n = pick(6); n > 0; --n) {
                field +=
                    alphabet[static_cast<std::size_t>(pick(static_cast<int>(alphabet.size())))];
            }
            // npos when the field is empty or all blanks; then there is no stray quote to guard
            // against below.
            const std::size_t first = field.find_first_not_of(' ');
            if (opened) {
                // No doubled quote inside: that would be a quote of the text.
                for (std::size_t at; (at = field.find("\"\"")) != std::string::npos;) {
                    // Drops one quote of the pair and searches again from the start, so a longer
                    // run shrinks to a single quote: """a becomes ""a and then "a. The opening
                    // quote may be part of the run, but one quote always remains, which keeps
                    // back() below valid.
                    field.erase(at, 1);
                }
                // A drawn quote at the end would form a pair with the closing quote added next, so
                // it goes: "ab" becomes "ab and is then closed again. The position test spares the
                // opening quote when it is the last character; a lone " is kept and closed to "",
                // an empty quoted field.
                if (field.back() == '"' && field.size() - 1 > field.find('"')) {
                    field.pop_back();
                }
                // Closed inside the field, so that no quoted field spans a comma.
                field += '"' + std::string(static_cast<std::size_t>(pick(2)), ' ');
            } else if (first != std::string::npos && field[first] == '"') {
                // Left in front, the stray quote would open a field that could run over the next
                // comma: "b,"c" would be the single field b,c, while the model expects b and c.
                field.insert(first, "a");  // a stray quote, not an opening one
            }
            line += field;
        }
        // The model to compare with: drop every quote, then split at every comma.
        std::string unquoted;
        for (char c : line) {
            if (c != '"') {
                unquoted += c;
            }
        }
        std::vector<std::string> expected(1);
        for (char c : unquoted) {
            if (c != ',') {
                expected.back() += c;
            } else if (expected.size() == 4) {
                // This comma ends the fourth field, and the rest of the line is ignored: a,b,c,d,e
                // gives a, b, c and d.
                break;
            } else {
                expected.emplace_back();
            }
        }
        SCOPED_TRACE(line);
        // Stops at the first line that differs, rather than reporting up to 20000 of them.
        ASSERT_EQ(split(line), expected);
    }
}

class QuotedListTest : public ::testing::Test {
  protected:
    // In the expected output, a name tagged @30 takes the distance 100 of the first row, and a
    // name without a speed tag takes the 250 of the Unknown row.
    QuotedListTest() {
        host.table.set_titles(alert_table_titles("mph"));
        host.table.append_row({"Fixed", "30", "100", ""});
        host.table.append_row({"Fixed", "Unknown", "250", ""});
    }

    // Converts one list and returns the GPX bytes. It may be called repeatedly on the same host
    // and folder, so old messages are cleared first. The message check matters because Fixed.gpx
    // from an earlier call may still lie in the folder; joining the texts shows them in the
    // failure.
    std::string convert_list(const std::string& bytes) {
        host.fake_dialogs.messages.clear();
        folder.write("Fixed.csv", bytes);
        convert((folder / "Fixed.csv").string(), "Fixed.csv", host);
        std::string errors;
        for (const auto& shown : host.fake_dialogs.messages) {
            errors += shown.text + "\n";
        }
        EXPECT_EQ(errors, "");
        return read_bytes(folder / "Fixed.gpx");
    }

    testing::TempFolder folder;
    testing::FakeHost host;
};

// Lists whose quoted fields hold no comma are written byte for byte as before quotes could hold
// commas: the same golden files as the unquoted worked example.
TEST_F(QuotedListTest, QuotesWithoutCommasGiveTheGoldenFiles) {
    // The same list three times: without quotes, with every field quoted, and with stray quotes at
    // the ends and in the middle of fields. In "On "the" bridge" the inner quotes are followed by
    // text, directly or after a blank, so they close nothing and are dropped.
    const std::vector<std::string> lists = {
        "; speed cameras\r\n"
        "-0.1234,51.5678,Camera@30,On the bridge\r\n"
        "-0.2000,51.6000,Junction\r\n"
        "-0.3000,51.7000\r\n",
        "\"; speed cameras\"\r\n"
        "\"-0.1234\",\"51.5678\",\"Camera@30\",\"On the bridge\"\r\n"
        "\"-0.2000\",\"51.6000\",\"Junction\"\r\n"
        "\"-0.3000\",\"51.7000\"\r\n",
        "\"\"; speed \"cameras\r\n"
        "-0.1234,51.5678,Cam\"era@\"30,\"On \"the\" bridge\"\r\n"
        "-0.2000,51.6000\"\",Junction\"\r\n"
        "-0.3000,51.7000\"\r\n",
    };
    for (bool always : {false, true}) {
        host.always = always;
        const std::string golden =
            read_bytes(fs::path(SPEEDVANE_GOLDEN_DIR) /
                       (always ? "worked_example_always.gpx" : "worked_example_standard.gpx"));
        // Without this, an empty golden file would match an empty output.
        ASSERT_FALSE(golden.empty());
        for (const auto& list : lists) {
            SCOPED_TRACE(list);
            EXPECT_EQ(convert_list(list), golden);
        }
    }
}

TEST_F(QuotedListTest, QuotedCommasStayInTheNameAndTheComment) {
    // The metres agree with feet divided by 3.28 and rounded to two decimals: 100 / 3.28 = 30.488
    // and 250 / 3.28 = 76.220. A factor of 0.3048 would give 30.48 and 76.20 instead.
    const std::string p30 = extension_block("30.49");   // 100 ft
    const std::string p250 = extension_block("76.22");  // 250 ft
    // The body is what stands between the GPX header and footer.
    struct Case {
        const char* name;
        std::string list;
        bool always;
        std::string body;
    };
    // A list gives the longitude first, waypoint() takes the latitude first. Where always is true,
    // a name with a speed tag gives a second waypoint without the comment, its @ turned into a
    // hyphen. In the last case the quoted field starts with the comment mark, so the whole first
    // line is skipped and only 1,2 gives a waypoint.
    const std::vector<Case> cases = {
        {"speed tag after a quoted comma",
         "-94.70000,38.80000,\"Camera A1, northbound@30\",\"Exit 4, junction\"\r\n", true,
         waypoint("38.80000", "-94.70000",
                  testing::element_line("name", "Camera A1, northbound@30") +
                      testing::element_line("cmt", "Exit 4, junction") + p30) +
             waypoint("38.80000", "-94.70000",
                      testing::element_line("name", "Camera A1, northbound-30") + p30)},
        {"whole comment kept",
         "-94.76416,38.81227,Depot,\"1200 E. 151st Street Olathe,KS 66062 913/397.8300\"\r\n",
         false,
         waypoint("38.81227", "-94.76416",
                  testing::element_line("name", "Depot") +
                      testing::element_line("cmt",
                                            "1200 E. 151st Street Olathe,KS 66062 "
                                            "913/397.8300") +
                      p250)},
        {"reserved characters escaped", "1,2,\"A&B, <1>@30\",\"x,y\"\r\n", false,
         waypoint("2", "1",
                  testing::element_line("name", "A&amp;B, &lt;1&gt;@30") +
                      testing::element_line("cmt", "x,y") + p30)},
        {"Windows-1252 decoded first", "1,2,\"Caf\xE9, Rue\",\"\x80 5\"\r\n", false,
         waypoint("2", "1",
                  testing::element_line("name", "Caf\xC3\xA9, Rue") +
                      testing::element_line("cmt", "\xE2\x82\xAC 5") + p250)},
        {"a doubled quote is one quote, and the speed tag after it counts",
         "1,2,\"The \"\"Bridge\"\" camera@30\",\"said \"\"slow\"\"\"\r\n", true,
         waypoint("2", "1",
                  testing::element_line("name", "The \"Bridge\" camera@30") +
                      testing::element_line("cmt", "said \"slow\"") + p30) +
             waypoint("2", "1", testing::element_line("name", "The \"Bridge\" camera-30") + p30)},
        {"a quoted comment mark is a comment line", "\";1,2,Cam\",x\r\n1,2\r\n", false,
         waypoint("2", "1", "")},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        host.always = c.always;
        EXPECT_EQ(convert_list(c.list), testing::kGpxHeader + c.body + testing::kGpxFooter);
    }
}

// The quoted 1,2 fills the longitude field alone, so Cam moves into the latitude field and is the
// text the message complains about. convert is called directly because convert_list expects no
// messages.
TEST_F(QuotedListTest, CoordinatesInOneQuotedFieldAreOneField) {
    folder.write("Fixed.csv", "\"1,2\",Cam\r\n");
    convert((folder / "Fixed.csv").string(), "Fixed.csv", host);
    // Fatal on a mismatch, since the next check reads the first message.
    ASSERT_EQ(host.fake_dialogs.messages.size(), 1u);
    EXPECT_EQ(host.fake_dialogs.messages[0].text,
              "Error : Invalid latitude in line 1 of 'Fixed.csv': 'Cam' is not a number: write the "
              "latitude in decimal degrees, such as 51.5");
}

}  // namespace
}  // namespace speedvane
