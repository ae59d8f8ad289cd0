#include <gtest/gtest.h>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <limits>
#include <memory>
#include <optional>
#include <random>
#include <string>
#include <vector>

#include "common/byte_scan.h"
#include "common/failure.h"
#include "common/field_reader.h"
#include "common/file_names.h"
#include "common/number_reading.h"
#include "common/number_writing.h"
#include "common/path_text.h"
#include "common/text_block.h"
#include "common/text_case.h"
#include "common/utf8_character.h"
#include "common/wtf8.h"
#include "common/xml_text.h"
#include "support/temp_folder.h"

namespace speedvane {
namespace {

const NumberNotation kPeriod = NumberNotation::period();
const NumberNotation kComma = NumberNotation::comma();

struct StrictCase {
    const char* name;
    std::string text;
    NumberNotation notation;
    std::optional<double> expected;
};

TEST(StrictNumberReading, ReadsOnlyWholeNumbersInTheNotation) {
    const std::vector<StrictCase> cases = {
        {"integer", "30", kPeriod, 30.0},
        {"minus one", "-1", kPeriod, -1.0},
        {"minus one comma", "-1", kComma, -1.0},
        {"blanks around", "  -1\t", kPeriod, -1.0},
        {"period fraction", "-1.0", kPeriod, -1.0},
        {"comma fraction", "12,5", kComma, 12.5},
        {"period in comma notation", "12.5", kComma, std::nullopt},
        {"comma in period notation", "12,5", kPeriod, std::nullopt},
        {"plus sign", "+7", kPeriod, 7.0},
        {"exponent", "1e3", kPeriod, 1000.0},
        {"leading fraction", ".5", kPeriod, 0.5},
        {"empty", "", kPeriod, std::nullopt},
        {"blanks only", "   ", kPeriod, std::nullopt},
        {"word", "fast", kPeriod, std::nullopt},
        {"trailing text", "30km", kPeriod, std::nullopt},
        {"inner blank", "3 0", kPeriod, std::nullopt},
        {"sign only", "-", kPeriod, std::nullopt},
        {"dangling exponent", "1e", kPeriod, std::nullopt},
        {"infinity word", "inf", kPeriod, std::nullopt},
        {"overflow", "1e400", kPeriod, std::nullopt},
        {"underflow is zero", "1e-400", kPeriod, 0.0},
        {"speed tag with at", "B@30", kPeriod, std::nullopt},
        {"blanks around a sign", " \t+12.5\t ", kPeriod, 12.5},
        {"blank between sign and digits", "- 1", kPeriod, std::nullopt},
        {"exponent after a bare separator", "5.e2", kPeriod, 500.0},
        {"exponent without digits before", ".e2", kPeriod, std::nullopt},
        {"exponent then blank", "1e3 ", kPeriod, 1000.0},
        {"two separators", "1.2.3", kPeriod, std::nullopt},
        {"sixteen digits, comma", "1234567890,123456", kComma, 1234567890.123456},
        {"twenty digits", "12345678901234567890", kPeriod, 12345678901234567890.0},
        // Eight bytes and more: read eight at a time, to where the digits stop.
        {"long, blanks around", "  51.5678\t ", kPeriod, 51.5678},
        {"long, exponent", "1234567.5e2", kPeriod, 123456750.0},
        {"long, letter after eight digits", "12345678x", kPeriod, std::nullopt},
        {"long, letter after nine digits", "123456789x", kPeriod, std::nullopt},
        {"long, byte beyond ASCII after the digits", "1234567\xC3\xA9", kPeriod, std::nullopt},
        {"long, byte beyond ASCII in the fraction",
         "12.34\xFF"
         "567",
         kPeriod, std::nullopt},
        {"long, inner blank", "1234 5678", kPeriod, std::nullopt},
        {"long, colon after the digits", "1234567:", kPeriod, std::nullopt},
        {"long, slash before the digits", "/12345678", kPeriod, std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(parse_number_strict(c.text, c.notation), c.expected);
    }
}

// Every reading gives the double from_chars gives for the same digits, both where the digits
// are read into an integer (up to 15) and where they are handed on, in either notation.
TEST(StrictNumberReading, AgreesWithFromCharsOnGeneratedDecimals) {
    std::mt19937_64 random(2026);
    for (int i = 0; i < 20000; ++i) {
        const std::size_t digits = 1 + random() % 18;
        std::string text = random() % 3 == 0 ? "-" : "";
        for (std::size_t d = 0; d < digits; ++d) {
            text += static_cast<char>('0' + random() % 10);
        }
        if (const std::size_t separator = random() % (digits + 2); separator <= digits) {
            text.insert(text.size() - separator, 1, '.');
        }
        double expected = 0;
        const char* first = text.data() + (text[0] == '-' ? 1 : 0);
        std::from_chars(first, text.data() + text.size(), expected);
        if (text[0] == '-') {
            expected = -expected;
        }
        // Blanks around it move the digits against the eight-byte loads.
        text.insert(0, random() % 3, ' ');
        text.append(random() % 3, '\t');
        SCOPED_TRACE(text);
        ASSERT_EQ(parse_number_strict(text, kPeriod), expected);
        ASSERT_EQ(parse_plain_decimal(text), expected);
        std::string comma = text;
        std::replace(comma.begin(), comma.end(), '.', ',');
        ASSERT_EQ(parse_number_strict(comma, kComma), expected);
        // One digit turned into a byte that no number holds: no number at all.
        const std::size_t digit = text.find_first_of("0123456789", random() % text.size());
        if (digit != std::string::npos) {
            char stray = 0;
            do {
                stray = static_cast<char>(random() % 256);
            } while (std::string_view("0123456789.,eE+- \t").find(stray) != std::string_view::npos);
            text[digit] = stray;
            SCOPED_TRACE(text);
            ASSERT_EQ(parse_number_strict(text, kPeriod), std::nullopt);
        }
    }
}

TEST(StrictNumberReading, ThrowsTypeMismatchForNoNumber) {
    try {
        read_number_strict("fast", kPeriod);
        FAIL() << "no failure";
    } catch (const Failure& failure) {
        EXPECT_EQ(failure.kind(), FailureKind::TypeMismatch);
    }
}

// Blanks are skipped even between digits, so 1 2 3 gives 123, and reading stops at the first
// character that can't continue the number: 30,49 gives 30, as the comma is no decimal sign here.
// An exponent without digits is left out, and text without a number gives 0.
TEST(LenientNumberReading, ReadsTheNumberAtTheStart) {
    const std::vector<std::pair<std::string, double>> cases = {
        {"12abc", 12.0},
        {"Unknown", 0.0},
        {"", 0.0},
        {" 1 2 3", 123.0},
        {"\t\n-4.5x", -4.5},
        {"30.49", 30.49},
        {"30,49", 30.0},
        {"1.5.6", 1.5},
        {"2e3", 2000.0},
        {"2e", 2.0},
        {"2e+", 2.0},
        {"-", 0.0},
        {"3.0487804878049E+01", 30.487804878049},
        {"1E-05", 1e-05},
    };
    for (const auto& [text, expected] : cases) {
        SCOPED_TRACE(text);
        EXPECT_DOUBLE_EQ(read_number_lenient(text), expected);
    }
    // Overflow gives infinity here, where the strict reading refuses the text.
    EXPECT_TRUE(std::isinf(read_number_lenient("1e999")));
}

// Trailing zeros are dropped. 123456789012345 has exactly fifteen digits and is written out, while
// 1e15 would need sixteen and changes to exponent form. Negative zero loses its sign.
TEST(GeneralNumberForm, FifteenSignificantDigitsInTheNotation) {
    EXPECT_EQ(general_number_form(100 / 3.28, kPeriod), "30.4878048780488");
    EXPECT_EQ(general_number_form(100 / 3.28, kComma), "30,4878048780488");
    EXPECT_EQ(general_number_form(0.5, kPeriod), "0.5");
    EXPECT_EQ(general_number_form(-3.0, kPeriod), "-3");
    EXPECT_EQ(general_number_form(-0.0, kPeriod), "0");
    EXPECT_EQ(general_number_form(1e15, kPeriod), "1E+15");
    EXPECT_EQ(general_number_form(123456789012345.0, kPeriod), "123456789012345");
    EXPECT_EQ(general_number_form(0.00001, kPeriod), "1E-05");
}

struct PatternCase {
    double value;
    int decimals;
    const char* period;
    const char* comma;
};

// The stored binary value decides, in a single step. 2.5 is an exact half and gives 3, where
// rounding to even would give 2; 0.49999999896 gives 0, though rounding it first to eight decimals
// would make it 0.5 and then 1.
TEST(PatternWriting, RoundsExactHalvesAwayFromZero) {
    const std::vector<PatternCase> cases = {
        {2.5, 0, "3", "3"},
        {12.5, 0, "13", "13"},
        {-2.5, 0, "-3", "-3"},
        {0.49999999896, 0, "0", "0"},
        {22.72727268, 0, "23", "23"},
        {440.0, 0, "440", "440"},
        {30.4878048780488, 2, "30.49", "30,49"},
        {100.0, 2, "100.00", "100,00"},
        {-3.04878048780488, 2, "-3.05", "-3,05"},
        {0.0, 2, "0.00", "0,00"},
        {0.125, 2, "0.13", "0,13"},   // an exact half in binary
        {0.285, 2, "0.28", "0,28"},   // stored as 0.28499999...
        {1.005, 2, "1.00", "1,00"},   // stored as 1.00499999...
        {-0.001, 2, "0.00", "0,00"},  // no minus on a zero result
        {0.5, 2, "0.50", "0,50"},
        {1234567.0, 0, "1234567", "1234567"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.value) + " with " + std::to_string(c.decimals));
        EXPECT_EQ(write_pattern(c.value, c.decimals, kPeriod), c.period);
        EXPECT_EQ(write_pattern(c.value, c.decimals, kComma), c.comma);
    }
    // Large values are whole numbers: their exact digits, then the decimals as zeros.
    EXPECT_EQ(write_pattern(1e20, 2, kComma), "100000000000000000000,00");
    // 2^53 + 1 has no double of its own, so the literal itself becomes 2^53, and the digits
    // written are those of the stored value.
    EXPECT_EQ(write_pattern(-9007199254740993.0, 0, kPeriod), "-9007199254740992");
}

TEST(PlainDecimal, AcceptsWhatGpxTakesAsADecimal) {
    EXPECT_EQ(parse_plain_decimal(" 51.5678 "), 51.5678);
    EXPECT_EQ(parse_plain_decimal("-0.1234"), -0.1234);
    EXPECT_EQ(parse_plain_decimal("5."), 5.0);
    EXPECT_EQ(parse_plain_decimal(".5"), 0.5);
    EXPECT_EQ(parse_plain_decimal("+1"), 1.0);
    for (const char* bad : {"", "lat", "1e5", "1,5", "1.2.3", "-", ".", "0x10", "nan"}) {
        SCOPED_TRACE(bad);
        EXPECT_FALSE(parse_plain_decimal(bad));
    }
}

// A blank, tab or line end starts a new word, but a hyphen does not, so the letter after it turns
// lower-case. In 2ND the digit is the word's first character, and the letters after it turn
// lower-case too.
TEST(TextCase, ProperCaseStartsEveryWordAfterABlank) {
    EXPECT_EQ(proper_case("FIXED camera"), "Fixed Camera");
    EXPECT_EQ(proper_case("speed-CAMERA"), "Speed-camera");
    EXPECT_EQ(proper_case("2ND"), "2nd");
    EXPECT_EQ(proper_case("a\tb\nc"), "A\tB\nC");
    EXPECT_EQ(proper_case("\xC3\xA9t\xC3\xA9"), "\xC3\xA9t\xC3\xA9");  // UTF-8 kept intact
    EXPECT_EQ(lower_case("Fixed.CSV"), "fixed.csv");
    EXPECT_EQ(upper_case("kph"), "KPH");
}

// Names on a GPS unit (the "Garmin" folder, the ".gpi" extension): ASCII letters without
// their case, every other byte exactly.
TEST(TextCase, EqualIgnoringCaseFoldsAsciiLettersOnly) {
    EXPECT_TRUE(equal_ignoring_case("GARMIN", "Garmin"));
    EXPECT_TRUE(equal_ignoring_case("", ""));
    EXPECT_FALSE(equal_ignoring_case("Garmin", "Garmi"));
    EXPECT_FALSE(equal_ignoring_case("gpi", "gp\xC3\xAD"));
    EXPECT_FALSE(equal_ignoring_case("\xC3\x89", "\xC3\xA9"));  // E and e acute differ there
    EXPECT_FALSE(equal_ignoring_case("@", "`"));                // 0x40 and 0x60 are not letters
}

std::vector<std::string> all_fields(const std::string& text) {
    FieldReader reader(text);
    std::vector<std::string> fields;
    while (!reader.at_end()) {
        fields.push_back(reader.read_field());
    }
    return fields;
}

// The fields of the text read from a file a few bytes at a time, each with the line it ends
// on, for the comparison with the whole text.
std::vector<std::string> fields_and_lines(FieldReader& reader) {
    std::vector<std::string> fields;
    while (!reader.at_end()) {
        fields.push_back(reader.read_field() + "@" + std::to_string(reader.line()));
    }
    return fields;
}

TEST(FieldReader, SplitsAtCommasAndLineEnds) {
    using Fields = std::vector<std::string>;
    // A comma before a line end opens one more, empty field and a blank line is an empty field,
    // but the last line end adds none. Blanks are trimmed outside quotes, not inside. A quote has
    // its meaning at the start of a field: text after the closing quote joins on, so "ab"cd gives
    // abcd, and a quote that is never closed takes the rest of the text.
    const std::vector<std::pair<std::string, Fields>> cases = {
        {"", {}},
        {"a,b\r\n", {"a", "b"}},
        {"a,b", {"a", "b"}},
        {"\"a,b\",c\r\n", {"a,b", "c"}},
        {"a\r\n\r\nb\r\n", {"a", "", "b"}},
        {"a,\r\nb", {"a", "", "b"}},
        {"  a  ,b\t\r\n", {"a", "b"}},
        {"\" a \"\r\n", {" a "}},
        {"a\nb\rc\r\n", {"a", "b", "c"}},
        {"\"x\r\ny\",z", {"x\r\ny", "z"}},
        {"\"open", {"open"}},
        {"\"ab\"cd,e", {"abcd", "e"}},
        {"a\"b,c", {"a\"b", "c"}},
        {"units=kph,always=True\r\n", {"units=kph", "always=True"}},
    };
    for (const auto& [text, expected] : cases) {
        SCOPED_TRACE(text);
        EXPECT_EQ(all_fields(text), expected);
    }
}

// Read from a file a block at a time, a text gives the same fields on the same lines as read
// whole, wherever the blocks end: inside a quoted field, between CR and LF, at a comma.
TEST(FieldReader, AFileReadInBlocksGivesTheFieldsOfTheWholeText) {
    const std::vector<std::string> texts = {
        "",
        "a,b\r\n\"x\r\ny\",z\r\n\r\n  c  ,d\t\r\n",
        "\"open, never closed\r\nat all",
        "a\rb\nc\r\n\"q\"tail\"x,,\r",
        "\xEF\xBB\xBF\"Fixed\",\"30\",\"100\",\"2\"\r\n",
    };
    testing::TempFolder folder;
    for (const std::string& text : texts) {
        SCOPED_TRACE(text);
        FieldReader whole(text);
        const std::vector<std::string> expected = fields_and_lines(whole);
        folder.write("fields.csv", text);
        for (std::size_t block : {1u, 2u, 3u, 7u, 65536u}) {
            SCOPED_TRACE(block);
            std::unique_ptr<std::FILE, int (*)(std::FILE*)> file(
                std::fopen((folder / "fields.csv").string().c_str(), "rb"), &std::fclose);
            ASSERT_TRUE(file);
            FieldReader streamed(file.get(), "fields.csv", block);
            EXPECT_EQ(fields_and_lines(streamed), expected);
        }
    }
    // A byte order mark is passed over where it stands, and only there.
    FieldReader marked(
        "\xEF\xBB\xBF"
        "a,b");
    EXPECT_TRUE(marked.skip("\xEF\xBB\xBF"));
    EXPECT_FALSE(marked.skip("\xEF\xBB\xBF"));
    EXPECT_EQ(marked.read_field(), "a");
}

TEST(FieldReader, ReadingPastTheEndFails) {
    FieldReader reader("a\r\n");
    EXPECT_EQ(reader.read_field(), "a");
    ASSERT_TRUE(reader.at_end());
    try {
        reader.read_field();
        FAIL() << "no failure";
    } catch (const Failure& failure) {
        EXPECT_EQ(failure.kind(), FailureKind::ReadPastEnd);
    }
}

// What a message or the terminal shows of a file name: printable UTF-8 as it is, everything a
// terminal could act on or that is no UTF-8 character escaped as "ls -b" escapes it.
TEST(ReadableFileName, EscapesControlsAndStrayBytesOnly) {
    struct Case {
        const char* name;
        std::string file_name;
        std::string shown;
    };
    const std::vector<Case> cases = {
        {"plain", "Fixed cameras.csv", "Fixed cameras.csv"},
        {"UTF-8 kept", "Caf\xC3\xA9 \xE2\x82\xAC \xF0\x9F\x9A\x97.csv",
         "Caf\xC3\xA9 \xE2\x82\xAC \xF0\x9F\x9A\x97.csv"},
        {"U+FFFD is a character like any", "caf\xEF\xBF\xBD.csv", "caf\xEF\xBF\xBD.csv"},
        {"Latin-1 byte", "caf\xE9.csv", "caf\\351.csv"},
        {"ESC", "a\x1B[31mb", "a\\033[31mb"},
        {"named controls", std::string("\a\b\t\n\v\f\r", 7), "\\a\\b\\t\\n\\v\\f\\r"},
        {"NUL and DEL", std::string("a\0b\x7F", 4), "a\\000b\\177"},
        {"C1 control", "a\xC2\x85z", "a\\302\\205z"},
        {"backslash", "a\\b", "a\\\\b"},
        {"overlong form", "\xC0\xAF", "\\300\\257"},
        {"surrogate", "\xED\xA0\x80", "\\355\\240\\200"},
        {"beyond U+10FFFF", "\xF4\x90\x80\x80", "\\364\\220\\200\\200"},
        {"cut short at the end", "ab\xE2\x82", "ab\\342\\202"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(readable_file_name(c.file_name), c.shown) << c.name;
    }
}

// The one UTF-8 decoder of file names and GPI texts: the length and code point of a
// character, 0 for every byte sequence RFC 3629 refuses.
TEST(Utf8Character, DecodesWellFormedCharactersOnly) {
    struct Case {
        const char* name;
        std::string text;
        std::size_t length;  // 0: no character
        std::uint32_t code;  // when length is not 0
    };
    const std::vector<Case> cases = {
        {"ASCII", "a\xC3", 1, 'a'},
        {"NUL", std::string("\0x", 2), 1, 0},
        {"two bytes, lowest", "\xC2\x80", 2, 0x80},
        {"two bytes, highest", "\xDF\xBF", 2, 0x7FF},
        {"three bytes, lowest", "\xE0\xA0\x80", 3, 0x800},
        {"three bytes before the surrogates", "\xED\x9F\xBF", 3, 0xD7FF},
        {"three bytes after the surrogates", "\xEE\x80\x80", 3, 0xE000},
        {"U+FFFF", "\xEF\xBF\xBF", 3, 0xFFFF},
        {"four bytes, lowest", "\xF0\x90\x80\x80", 4, 0x10000},
        {"U+10FFFF", "\xF4\x8F\xBF\xBF", 4, 0x10FFFF},
        {"only the first character", "\xC3\xA9\xC3\xA9", 2, 0xE9},
        {"stray continuation byte", "\x80", 0, 0},
        {"overlong two bytes", "\xC1\xBF", 0, 0},
        {"overlong three bytes", "\xE0\x9F\xBF", 0, 0},
        {"overlong four bytes", "\xF0\x8F\xBF\xBF", 0, 0},
        {"first surrogate", "\xED\xA0\x80", 0, 0},
        {"last surrogate", "\xED\xBF\xBF", 0, 0},
        {"beyond U+10FFFF", "\xF4\x90\x80\x80", 0, 0},
        {"lead byte F5", "\xF5\x80\x80\x80", 0, 0},
        {"lead byte FF", "\xFF", 0, 0},
        {"continuation missing", "\xE2\x82x", 0, 0},
        {"cut short by the end", "\xE2\x82", 0, 0},
    };
    for (const Case& c : cases) {
        std::uint32_t code = 0xDEADu;
        EXPECT_EQ(utf8_character_at(c.text, code), c.length) << c.name;
        if (c.length != 0) {
            EXPECT_EQ(code, c.code) << c.name;
        }
    }
}

// Windows' names as the core carries them: any string of 16-bit units, one text each, which
// is the UTF-8 of the name wherever the name is valid UTF-16.
TEST(Wtf8, CarriesEveryStringOfUnitsAndReadsItBack) {
    struct Case {
        const char* name;
        std::u16string units;
        std::string text;
    };
    const std::vector<Case> cases = {
        {"ASCII", u"Fixed.csv", "Fixed.csv"},
        {"UTF-8 of the BMP", u"Caf\u00E9 \u20AC", "Caf\xC3\xA9 \xE2\x82\xAC"},
        {"a pair is its one character", u"\U0001F697.csv", "\xF0\x9F\x9A\x97.csv"},
        {"lone high", u"caf\xD800.csv", "caf\xED\xA0\x80.csv"},
        {"lone low", u"caf\xDFFF.csv", "caf\xED\xBF\xBF.csv"},
        {"high at the end", u"caf\xDBFF", "caf\xED\xAF\xBF"},
        {"low before high is no pair", u"\xDC00\xD800", "\xED\xB0\x80\xED\xA0\x80"},
        {"high, high, low", u"\xD800\xD800\xDC00", "\xED\xA0\x80\xF0\x90\x80\x80"},
        {"U+FFFD is a character like any", u"caf\uFFFD", "caf\xEF\xBF\xBD"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(wtf8_from_utf16(c.units), c.text) << c.name;
        EXPECT_EQ(utf16_from_wtf8(c.text), std::optional<std::u16string>(c.units)) << c.name;
    }
}

TEST(Wtf8, RefusesWhatNoStringOfUnitsWrites) {
    struct Case {
        const char* name;
        std::string text;
    };
    const std::vector<Case> cases = {
        {"Latin-1 byte", "caf\xE9.csv"},
        {"a pair in two three-byte forms", "\xED\xA0\x80\xED\xB0\x80"},
        {"overlong form", "\xC0\xAF"},
        {"overlong surrogate", "\xF0\x8D\xA0\x80"},
        {"beyond U+10FFFF", "\xF4\x90\x80\x80"},
        {"surrogate cut short", "caf\xED\xA0"},
        {"surrogate with a stray last byte", "\xED\xA0\x41"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(utf16_from_wtf8(c.text), std::nullopt) << c.name;
    }
}

#if defined(_WIN32)
// A name with a lone surrogate comes back as the very path it was, and its text is the one a
// message shows readably; a path of valid UTF-16 has its UTF-8 text as before.
TEST(PathText, ANameWithALoneSurrogateNamesThatFile) {
    const std::filesystem::path lone(L"C:\\lists\\Fixed caf\xD800.csv");
    const std::string text = utf8_from_path(lone);
    EXPECT_EQ(text, "C:\\lists\\Fixed caf\xED\xA0\x80.csv");
    EXPECT_EQ(path_from_utf8(text).native(), lone.native());
    EXPECT_EQ(readable_file_name(file_name_in(lone)), "Fixed caf\\355\\240\\200.csv");
    EXPECT_EQ(path_from_utf8("Caf\xC3\xA9.csv").native(), std::wstring(L"Caf\u00E9.csv"));
    EXPECT_THROW(path_from_utf8("caf\xE9.csv"), std::filesystem::filesystem_error);
}
#endif

TEST(XmlText, EscapesTheThreeReservedCharacters) {
    std::string out;
    append_xml_escaped(out, "A&B <C> \xC3\xA9");
    EXPECT_EQ(out, "A&amp;B &lt;C&gt; \xC3\xA9");
    TextBlock block;
    append_xml_escaped(block, "x>y&");
    EXPECT_EQ(block.view(), "x&gt;y&amp;");
}

// The output blocks grow past their capacity keeping what they hold, and a block handed on
// by a move leaves an empty one behind that can be filled again.
TEST(TextBlock, GrowsKeepingItsTextAndMovesOutWhole) {
    TextBlock block;
    block.reserve(4);
    block.append("abc");
    std::string expected = "abc";
    for (int i = 0; i < 1000; ++i) {
        const std::string piece = std::to_string(i) + ",";
        // extend lengthens the block and returns the place of the new bytes, which the caller has
        // to fill. The pieces add up to 20 + 270 + 3600 = 3890 bytes, far past the 4 reserved.
        std::memcpy(block.extend(piece.size()), piece.data(), piece.size());
        expected += piece;
    }
    block.push_back('!');
    expected += '!';
    EXPECT_EQ(block.view(), expected);
    EXPECT_GE(block.capacity(), block.size());

    TextBlock taken = std::move(block);
    EXPECT_EQ(taken.view(), expected);
    EXPECT_TRUE(block.empty());  // NOLINT(bugprone-use-after-move): a moved-from block is empty
    block.append("again");
    EXPECT_EQ(block.view(), "again");
    taken.clear();
    EXPECT_TRUE(taken.empty());
    EXPECT_GE(taken.capacity(), expected.size());
}

// The line end search looks at 8 (portable) or 16 (SSE2) bytes at a time, with a last block
// that ends early: both forms must find the first CR or LF of every line of every length up
// to three blocks, at every position, as a search for either byte finds it.
TEST(LineEnd, BothFormsFindTheFirstCrOrLfAtEveryPosition) {
    const std::string kinds = std::string(",@\r\n\"&<>\t\x01\x7F\x80\xFF\x0B\x0E") + '\0';
    for (std::size_t length = 0; length <= 48; ++length) {
        for (std::size_t at = 0; at < std::max<std::size_t>(length, 1); ++at) {
            for (char kind : kinds) {
                std::string line(length, 'x');
                if (at < length) {
                    line[at] = kind;
                }
                if (at + 3 < length) {
                    line[at + 3] = '\n';
                }
                SCOPED_TRACE("length " + std::to_string(length) + ", byte " +
                             std::to_string(static_cast<unsigned char>(kind)) + " at " +
                             std::to_string(at));
                const std::size_t line_end = line.find_first_of("\r\n");
                const std::ptrdiff_t expected = static_cast<std::ptrdiff_t>(
                    line_end == std::string::npos ? line.size() : line_end);
                const char* const first = line.data();
                const char* const last = line.data() + line.size();
                ASSERT_EQ(line_end::portable(first, last) - first, expected);
#if SPEEDVANE_SSE2_SCANS
                ASSERT_EQ(line_end::sse2(first, last) - first, expected);
#endif
                ASSERT_EQ(find_line_end(first, last) - first, expected);
            }
        }
    }
}

}  // namespace
}  // namespace speedvane
