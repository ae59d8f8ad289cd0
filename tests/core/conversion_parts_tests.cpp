// The parts of the conversion's hot path, each against its plain meaning, and the two built
// forms of each scan against each other on the same input.
#include <gtest/gtest.h>

#include <compare>
#include <optional>
#include <string>
#include <vector>

#include "alerts/alert_table.h"
#include "common/number_reading.h"
#include "conversion/coordinate_check.h"
#include "conversion/line_shape.h"
#include "conversion/padded_line.h"
#include "conversion/point_line.h"
#include "conversion/proximity_memo.h"

namespace speedvane {
namespace {

// Text as a padded line whose padding holds `after`: bytes that would change an answer, were
// they read as part of the text.
class Padded {
  public:
    // Stores the text followed by kLinePadding copies of `after`, and keeps the text's own size
    // apart because the stored string is longer than the text.
    explicit Padded(const std::string& text, char after = '\0') : m_size(text.size()) {
        m_line.start() = text + std::string(kLinePadding, after);
    }
    // Cuts the held line back to the text, so the filler bytes lie directly past the end of what
    // the code under test is given. It can be called repeatedly on one object, as the tests do.
    PaddedLine line() { return m_line.line().part(0, m_size); }

  private:
    RebuiltLine m_line;
    std::size_t m_size;
};

// Builds an expected shape from byte offsets counted from 0. `plain` keeps its default, which
// special_shape has to turn off. Nothing here checks the list against the room in `commas`; the
// lists passed in this file hold at most four positions.
LineShape plain_shape(std::vector<std::size_t> commas, std::size_t first_at) {
    LineShape shape;
    shape.comma_count = commas.size();
    for (std::size_t i = 0; i < commas.size(); ++i) {
        shape.commas[i] = commas[i];
    }
    shape.first_at = first_at;
    return shape;
}

LineShape special_shape(std::vector<std::size_t> commas, std::size_t first_at) {
    LineShape shape = plain_shape(std::move(commas), first_at);
    shape.plain = false;
    return shape;
}

// As `first_at` it means the line has no at sign, and as `name_at` that the name field has none.
constexpr std::size_t npos = std::string_view::npos;

// The tag compared with a literal looks at the text alone, never at the bytes after it,
// which here continue the literal.
TEST(PaddedLine, IsComparesTheTextAloneWithALiteral) {
    struct Case {
        const char* name;
        std::string text;
        // The byte repeated after the text. With text "-" and `after` '1', memory reads "-111...",
        // so a comparison that ignored the length would take it for "-1".
        char after;
        bool is_minus_one;
        bool is_zero;
    };
    // The rows cover both ways to go wrong: a text shorter than the literal whose padding
    // completes it, and a text such as "-10" or "00" that merely begins with the literal.
    const std::vector<Case> cases = {
        {"minus one", "-1", '0', true, false},
        {"zero", "0", '0', false, true},
        {"empty before the literal's bytes", "", '0', false, false},
        {"first byte of minus one", "-", '1', false, false},
        {"minus ten", "-10", '\0', false, false},
        {"double zero", "00", '\0', false, false},
        {"thirty", "30", '\0', false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Padded text(c.text, c.after);
        EXPECT_EQ(text.line().is("-1"), c.is_minus_one);
        EXPECT_EQ(text.line().is("0"), c.is_zero);
    }
}

TEST(LineShape, FindsPlainnessCommasAndTheFirstAt) {
    struct Case {
        const char* name;
        std::string line;
        LineShape expected;
    };
    // In the worked example "-0.1234" fills offsets 0 to 6, so the commas fall at 7, 15 and 25 and
    // the at sign at 22. A double quote outranks everything found before it: the row with `&`
    // ahead of the quote still expects the quoted shape, with no trace of the special byte. In the
    // last row 33 filler bytes put the first comma at offset 33, inside the block that covers 32
    // to 47.
    const std::vector<Case> cases = {
        {"empty", "", plain_shape({}, npos)},
        {"worked example", "-0.1234,51.5678,Camera@30,On the bridge", plain_shape({7, 15, 25}, 22)},
        {"more than four commas: the first four", "a,b,c,d,e,f,g,h,i,j,k,l,m,n,o,p,q,r",
         plain_shape({1, 3, 5, 7}, npos)},
        {"tab is special", "1,2,a\tb", special_shape({1, 3}, npos)},
        {"ampersand", "1,2,A&B@3", special_shape({1, 3}, 7)},
        {"less and greater", "<1>,2", special_shape({3}, npos)},
        {"DEL is plain", "1,2,\x7F", plain_shape({1, 3}, npos)},
        {"a byte from 0x80 up", "1,2,Caf\xE9", special_shape({1, 3}, npos)},
        {"a double quote ends the scan", "\"1\",\"2\",\"Cam@30\"", LineShape::of_quoted_line()},
        {"a quote after a special byte", "1&,2,\"x\"", LineShape::of_quoted_line()},
        {"commas and at in the third block", std::string(33, 'x') + ",y@z,",
         plain_shape({33, 37}, 35)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The padding is double quotes, so a scan that ran one byte too far would report a quoted
        // line in each row that has no quote of its own.
        Padded padded(c.line, '"');
        EXPECT_EQ(line_shape::portable(padded.line()), c.expected);
#if SPEEDVANE_SSE2_SCANS
        EXPECT_EQ(line_shape::sse2(padded.line()), c.expected);
#endif
    }
}

// The SSE2 form looks at 16 bytes at a time and masks its last load: a byte of each kind at
// every position of lines of every length up to three blocks gives the portable answer, with
// padding bytes that would change it.
TEST(LineShape, BothFormsAgreeAtEveryPositionAndLength) {
    // GTEST_SKIP returns from the test body, so such a build reports the test as skipped rather
    // than as passed without a single comparison.
    if (!line_shape::kHaveSse2) {
        GTEST_SKIP() << "this build has the portable form only";
    }
#if SPEEDVANE_SSE2_SCANS
    // The NUL is appended separately because a string built from a literal alone stops at the
    // first NUL. That makes 16 kinds, the last but one being the filler `x` itself, which leaves
    // the line without a distinct byte at that position.
    const std::string kinds = std::string(",@\r\n\"&<>\t\x01\x7F\x80\xFF x") + '\0';
    // Length 48 fills three 16-byte blocks exactly, while a length such as 33 leaves one byte in
    // the last block, where nearly the whole load has to be masked away.
    for (std::size_t length = 0; length <= 48; ++length) {
        for (std::size_t at = 0; at < length; ++at) {
            for (char kind : kinds) {
                std::string line(length, 'x');
                line[at] = kind;
                // The second byte lies three further on, so some pairs straddle a block boundary:
                // with `at` 14 it lands on 17, in the next block. This checks that offsets from
                // different blocks come out in order and that the first of two at signs wins.
                if (at + 3 < length) {
                    line[at + 3] = kind == '@' ? '@' : ',';  // a second one where there is room
                }
                // A quote, a comma or an at sign read from beyond the end would each alter the
                // shape in a different way: a quoted line, an extra comma, or a first at sign that
                // isn't there.
                for (char after : {'"', ',', '@', '\0'}) {
                    // The cast to unsigned char makes byte 0xFF print as 255 where char is signed,
                    // instead of -1. The padding is printed as its numeric code too, so a quote
                    // shows as 34.
                    SCOPED_TRACE("length " + std::to_string(length) + ", byte " +
                                 std::to_string(static_cast<unsigned char>(kind)) + " at " +
                                 std::to_string(at) + ", padding " + std::to_string(after));
                    Padded padded(line, after);
                    // ASSERT rather than EXPECT, because the loops make 75,264 comparisons (1,176
                    // positions, 16 kinds, 4 paddings) and one fault could otherwise print
                    // thousands of failures.
                    ASSERT_EQ(line_shape::sse2(padded.line()), line_shape::portable(padded.line()));
                }
            }
        }
    }
#endif
}

TEST(PointLine, SplitsAtTheScannedCommasAndFindsTheNamesAt) {
    struct Case {
        const char* name;
        std::string line;
        // Never above 4: a line with more commas still counts four fields.
        std::size_t fields;
        std::string lon, lat, name_field, comment;
        // Counted from the start of the name field, not of the line. In "1,2,Cam@30" the at sign
        // is at offset 7 of the line and the name starts at 4, which gives 3.
        std::size_t name_at;
        // Everything after the first at sign of the name. A name without an at sign yields "-1",
        // but "Cam@" yields an empty tag; the two must stay distinct, because the memo answers
        // "-1" as an unknown speed and rejects an empty tag as not a number.
        std::string speed_tag;
        std::string point_name;
    };
    // In "1@,2,Cam@5" the scan's first at sign lies in the longitude, so the split can't simply
    // take it over and has to find the one in the name. In "1,2,N,C,x,y" the fourth comma ends the
    // comment at "C", which is why four recorded commas are enough.
    const std::vector<Case> cases = {
        {"one field", "abc", 1, "abc", "", "", "", npos, "-1", ""},
        {"two fields", "1,2", 2, "1", "2", "", "", npos, "-1", ""},
        {"empty name", "1,2,", 3, "1", "2", "", "", npos, "-1", ""},
        {"tagged name", "1,2,Cam@30", 3, "1", "2", "Cam@30", "", 3, "30", "Cam"},
        {"comment with an at only", "1,2,Cam,a@b", 4, "1", "2", "Cam", "a@b", npos, "-1", "Cam"},
        {"second at belongs to the tag", "1,2,A@B@30", 3, "1", "2", "A@B@30", "", 1, "B@30", "A"},
        {"at in a coordinate", "1@,2,Cam@5", 3, "1@", "2", "Cam@5", "", 3, "5", "Cam"},
        {"fifth field ignored", "1,2,N,C,x,y", 4, "1", "2", "N", "C", npos, "-1", "N"},
        {"empty tag", "1,2,Cam@", 3, "1", "2", "Cam@", "", 3, "", "Cam"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Padded padded(c.line);
        const PointLine point = split_point_line(padded.line(), shape_of(padded.line()));
        EXPECT_EQ(point.field_count, c.fields);
        EXPECT_EQ(point.lon.text(), c.lon);
        // Fields beyond the count are left unchecked, so the empty strings and "-1" in the shorter
        // rows are fillers there and promise nothing about what the split leaves in those members.
        if (c.fields >= 2) {
            EXPECT_EQ(point.lat.text(), c.lat);
        }
        if (c.fields >= 3) {
            EXPECT_EQ(point.name.text(), c.name_field);
            EXPECT_EQ(point.name_at, c.name_at);
            EXPECT_EQ(point.speed_tag().text(), c.speed_tag);
            EXPECT_EQ(point.point_name().text(), c.point_name);
        }
        if (c.fields == 4) {
            EXPECT_EQ(point.comment.text(), c.comment);
        }
    }
}

TEST(LineNormaliser, DecodesRemovesQuotesAndRefusesWhatXmlCannotHold) {
    struct Case {
        const char* name;
        std::string line;
        std::string normal;  // empty with a forbidden code
        unsigned forbidden_code;
        // Describes the line after normalising, not as it came in: quotes that are removed leave a
        // plain line, while a decoded character or an ampersand does not.
        bool plain;
    };
    // The byte 0xE9 becomes U+00E9, written C3 A9, and 0x80 becomes the euro sign, E2 82 AC. The
    // last row is already valid UTF-8 for U+FFFF and is reported as that one code, so such bytes
    // are not decoded one by one as Windows-1252. The NUL row gives its length because the literal
    // would otherwise end before the NUL.
    const std::vector<Case> cases = {
        {"quotes removed everywhere", "\"1\",\"2\",\"Ca\"m@30\"", "1,2,Cam@30", 0, true},
        {"Windows-1252 decoded", "1,2,Caf\xE9", "1,2,Caf\xC3\xA9", 0, false},
        {"decoded and unquoted", "\"1\",2,\"\x80\"", "1,2,\xE2\x82\xAC", 0, false},
        {"ampersand stays", "1,2,A&B", "1,2,A&B", 0, false},
        {"NUL refused", std::string("1,2,\0", 5), "", 0, false},
        {"escape refused in a quoted line", "\"1\",\x1B", "", 0x1B, false},
        {"noncharacter refused", "1,2,\xEF\xBF\xBF", "", 0xFFFF, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        LineNormaliser normaliser;
        Padded padded(c.line);
        PaddedLine line = padded.line();
        LineShape shape = shape_of(line);
        // A start value that no row expects, so a refusal must really write the code. Starting
        // from 0 would hide a missing write in the NUL row, whose code is 0.
        unsigned code = 12345;
        // On success both `line` and `shape` are replaced in place: the line by its normal form
        // and the shape by that form's offsets.
        const bool ok = normaliser.normalise(line, shape, code);
        // An empty `normal` marks a refusal, so this table has no way to express a line that
        // normalises to nothing.
        if (c.normal.empty()) {
            EXPECT_FALSE(ok);
            EXPECT_EQ(code, c.forbidden_code);
            continue;
        }
        ASSERT_TRUE(ok);
        EXPECT_EQ(line.text(), c.normal);
        // The shape handed back must equal a fresh scan of the expected text. For the first row
        // the shape goes from quoted to commas at 1 and 3 and the first at sign at 7, the offsets
        // in "1,2,Cam@30".
        Padded again(c.normal);
        EXPECT_EQ(shape, shape_of(again.line()));
        EXPECT_EQ(shape.plain, c.plain);
    }
}

// The exact comparison of a coordinate with its limit, in both forms, with padding digits that
// would change the answer were they read as part of the text.
TEST(CoordinateCheck, ComparesExactlyOnTheDigitsInBothForms) {
    using std::strong_ordering;
    struct Case {
        std::string text;
        bool valid;
        bool negative;
        // Compares the magnitude without its sign, so "-90.000" is equal and "-90.0000000000001"
        // is greater. The sign is reported separately in `negative`.
        strong_ordering against_90;
    };
    const strong_ordering less = strong_ordering::less;
    const strong_ordering equal = strong_ordering::equal;
    const strong_ordering greater = strong_ordering::greater;
    // Rows with `valid` false carry `equal` only as a filler, as neither sign nor order is checked
    // for them.
    const std::vector<Case> cases = {
        {"51.5678", true, false, less},
        {" -89.999999 ", true, true, less},
        {"90", true, false, equal},
        {"-90.000", true, true, equal},
        {"+90.0", true, false, equal},
        {"90.0000000000000001", true, false, greater},  // a double would round it to 90
        {"90.000000000000000000000", true, false, equal},
        {"89.99999999999999999999", true, false, less},
        {"90.0000000a0000000", false, false, equal},  // a bad byte among many digits
        {"90.12345678/", false, false, equal},        // the bytes just below '0' and above '9'
        {"90.1234567:9", false, false, equal},
        {"90.00000000\xB0", false, false, equal},
        {"90.000000000001", true, false, greater},    // decimals read eight, then four at a time
        {"90.00000000000001", true, false, greater},  // and the last ones one by one
        {"90.00000000000:", false, false, equal},
        {"90.0000000000:0", false, false, equal},
        {"0090", true, false, equal},
        {"91", true, false, greater},
        {"1234567890123456789012", true, false, greater},
        {".5", true, false, less},
        {"5.", true, false, less},
        {"0", true, false, less},
        {"-0", true, true, less},
        {"", false, false, equal},
        {".", false, false, equal},
        {"-", false, false, equal},
        {"lat", false, false, equal},
        {"1e1", false, false, equal},
        {"1,5", false, false, equal},
        {"1.2.3", false, false, equal},
        {"1 2", false, false, equal},
        {"8.58818", true, false, less},
        {"-90.0000000000001", true, true, greater},  // sixteen bytes: the whole load
        {"-90.00000000000000", true, true, equal},   // seventeen
        {"090.5", true, false, greater},
        {"000000000090", true, false, equal},  // a whole part of more than nine digits
        {"-.5", true, true, less},
        {"+.", false, false, equal},
        {"9-", false, false, equal},
        {"--9", false, false, equal},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(parse_plain_decimal(c.text).has_value(), c.valid);  // the same grammar
        // Nines as padding would turn "90" into a number far above the limit and "0" into 0999...,
        // so reading on shows as a wrong order and not only as a wrong validity.
        Padded padded(c.text, '9');
        std::vector<DecimalMagnitude> forms = {coordinate_check::portable(padded.line(), 90)};
#if SPEEDVANE_SSE2_SCANS
        forms.push_back(coordinate_check::sse2(padded.line(), 90));
#endif
        for (const DecimalMagnitude& magnitude : forms) {
            EXPECT_EQ(magnitude.valid, c.valid);
            if (c.valid) {
                EXPECT_EQ(magnitude.negative, c.negative);
                EXPECT_EQ(magnitude.against_limit, c.against_90);
            }
        }
    }
}

TEST(CoordinateCheck, LatitudeAndLongitudeRanges) {
    struct Case {
        std::string text;
        bool latitude;
        bool longitude;
    };
    // Latitude includes both of its ends, whereas longitude includes -180 and excludes 180. The
    // magnitudes of those two are equal to the limit, so the sign alone decides between them.
    const std::vector<Case> cases = {
        {"90", true, true},
        {"-90", true, true},
        {"90.0000001", false, true},
        {"179.9999999", false, true},
        {"180", false, false},
        {"-180", false, true},
        {"-180.0000001", false, false},
        {"x", false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        // Zeros as padding would make "90" read as 900 or more, out of both ranges.
        Padded padded(c.text, '0');
        EXPECT_EQ(is_latitude(padded.line()), c.latitude);
        EXPECT_EQ(is_longitude(padded.line()), c.longitude);
    }
}

// Rows are numbered from 1 in the order appended, which is what the `row` values in the tests
// refer to; 0 there means no row was used. Each row gives type, speed and distance first. Rows 4
// and 5 have speeds that share their first eight digits and differ in the ninth, row 6 has a
// distance that is no number, and row 7 has none.
AlertTable memo_table() {
    AlertTable table;
    table.set_titles(alert_table_titles("kph"));
    table.append_row({"Fixed", "30", "500", ""});
    table.append_row({"Fixed", "Unknown", "300", ""});
    table.append_row({"Unknown", "30", "400", ""});
    table.append_row({"Fixed", "123456789", "900", ""});
    table.append_row({"Fixed", "123456780", "800", ""});
    table.append_row({"Fixed", "40", "abc", ""});
    table.append_row({"Fixed", "50", "", ""});
    return table;
}

// The memo's answers follow the table: an edit of a distance or a type between two lookups
// takes part at the second, through the one revision number.
TEST(ProximityMemo, SeesEditsMadeBetweenLookups) {
    AlertTable table = memo_table();
    // The memo reads the live table, as the edits below show, so the table has to outlive it. The
    // list's type comes from the file name, "Fixed.csv" selecting the Fixed rows, and the last
    // argument says whether the table is in mph.
    ProximityMemo memo(table, "Fixed.csv", NumberNotation::period(), false);
    Padded thirty("30");
    EXPECT_EQ(memo.find(thirty.line()).proximity->metres, "500");
    table.set_cell(1, AlertColumn::Distance, "5000");
    EXPECT_EQ(memo.find(thirty.line()).proximity->metres, "5000");
    table.set_cell(1, AlertColumn::Type, "Mobile");  // row 1 no longer matches Fixed.csv
    // Row 3, of type Unknown with speed 30, now answers. An exact speed under type Unknown
    // therefore goes before the Fixed row for an unknown speed, which would have given 300.
    EXPECT_EQ(memo.find(thirty.line()).proximity->metres, "400");
    table.append_row({"Fixed", "60", "60", ""});
    Padded sixty("60");
    EXPECT_EQ(memo.find(sixty.line()).proximity->metres, "60");
}

TEST(ProximityMemo, AnswersEveryKindOfTagAgainAndAgain) {
    const AlertTable table = memo_table();
    using Source = Proximity::Source;
    struct Case {
        std::string tag;
        Proximity::Status status;
        std::string metres;
        // Empty when the tag carries no speed, as for "-1" and "0". It comes from the tag and not
        // from the row that answers: "55" keeps 55 although row 2 supplies the distance.
        std::optional<double> speed;  // the tag as the waypoint carries it
        Source source = Source::SpeedRow;
        std::size_t row = 0;
    };
    // "-1.0" is answered like "-1", but "30.0" does not reach the row for "30": it carries speed
    // 30 and takes the distance of row 2. "12345678" is the common beginning of the speeds in rows
    // 4 and 5 and must match neither.
    const std::vector<Case> cases = {
        {"30", Proximity::Status::Found, "500", 30, Source::SpeedRow, 1},
        {"-1", Proximity::Status::Found, "300", std::nullopt, Source::SpeedRow, 2},
        {"-1.0", Proximity::Status::Found, "300", std::nullopt, Source::SpeedRow, 2},
        {"123456789", Proximity::Status::Found, "900", 123456789, Source::SpeedRow,
         4},  // > 8 bytes
        {"123456780", Proximity::Status::Found, "800", 123456780, Source::SpeedRow, 5},  // same 8
        // No row for the speed: the Fixed row for an unknown speed; the speed stays the tag's.
        {"12345678", Proximity::Status::Found, "300", 12345678, Source::UnknownSpeed, 2},
        {"55", Proximity::Status::Found, "300", 55, Source::UnknownSpeed, 2},
        {"30.0", Proximity::Status::Found, "300", 30, Source::UnknownSpeed, 2},
        {"50", Proximity::Status::Found, "300", 50, Source::UnknownSpeed, 2},  // empty distance
        {"0", Proximity::Status::Found, "", std::nullopt, Source::NoAlertWanted, 0},
        {"40", Proximity::Status::DistanceNotANumber, "", 40},
        {"fast", Proximity::Status::SpeedNotANumber, "", std::nullopt},
        {"", Proximity::Status::SpeedNotANumber, "", std::nullopt},
    };
    // One memo serves all the passes, so from the second pass on each tag is one it has answered
    // before, with the other tags asked in between. A stored answer that got mixed up with another
    // tag's would show there.
    ProximityMemo memo(table, "Fixed.csv", NumberNotation::period(), false);
    for (int pass = 0; pass < 3; ++pass) {
        for (const Case& c : cases) {
            SCOPED_TRACE(c.tag + " in pass " + std::to_string(pass));
            // With zeros as padding, "12345678" is followed in memory by the digit that completes
            // "123456780", the speed of row 5. A lookup that ignored the length would return 800
            // instead of 300.
            Padded tag(c.tag, '0');
            const TagAnswer& answer = memo.find(tag.line());
            const Proximity& proximity = *answer.proximity;
            EXPECT_EQ(proximity.status, c.status);
            if (c.status == Proximity::Status::Found) {
                EXPECT_EQ(proximity.metres, c.metres);
                EXPECT_EQ(proximity.source, c.source);
                EXPECT_EQ(proximity.row, c.row);
                // The extensions hold a Proximity element exactly when there is a distance; the
                // "0" row is found but has none.
                EXPECT_EQ(proximity.extensions.find("<Proximity>") != std::string::npos,
                          !c.metres.empty());
                EXPECT_EQ(proximity.metres_value, c.metres.empty()
                                                      ? std::nullopt
                                                      : std::optional<double>(std::stod(c.metres)));
                EXPECT_EQ(answer.speed, c.speed);
            }
        }
    }
}

// The speed a waypoint carries is its tag read once, in the notation the table is read in,
// and only when it is above 0.
TEST(ProximityMemo, CarriesTheTagsSpeedInTheUsersNotation) {
    AlertTable table;
    table.set_titles(alert_table_titles("kph"));
    table.append_row({"Fixed", "30,5", "100", ""});
    table.append_row({"Unknown", "Unknown", "200", ""});
    ProximityMemo memo(table, "Fixed.csv", NumberNotation::comma(), false);
    struct Case {
        const char* tag;
        std::optional<double> speed;
    };
    // The tag "30,5" reads as 30.5 because the memo was given comma notation, and "3e1" shows that
    // an exponent is accepted here, although the coordinate check refuses one.
    const Case cases[] = {{"30,5", 30.5},
                          {"0", std::nullopt},
                          {"-1", std::nullopt},
                          {"-5", std::nullopt},
                          {"3e1", 30}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.tag);
        Padded tag(c.tag);
        EXPECT_EQ(memo.find(tag.line()).speed, c.speed);
    }
}

// In both units a speed without a row takes the distance for an unknown speed, of the list's
// type before type Unknown; only a table without any such row leaves the point without one.
TEST(ProximityMemo, SpeedsWithoutARowFallBackOnTheUnknownSpeedInBothUnits) {
    using Source = Proximity::Source;
    // In mph the expected metres are the table's distance divided by 3.28, to two decimals: 100
    // gives 30.49, 250 gives 76.22 and 328 gives 100.00. In kph the cell's text comes through
    // unchanged.
    for (const bool mph : {true, false}) {
        SCOPED_TRACE(mph ? "mph" : "kph");
        AlertTable table;
        table.set_titles(alert_table_titles(mph ? "mph" : "kph"));
        table.append_row({"Fixed", "30", "100", ""});
        table.append_row({"Fixed", "40", "", ""});
        ProximityMemo memo(table, "Fixed.csv", NumberNotation::period(), mph);
        Padded thirty("30");
        Padded forty("40");
        Padded fifty("50");
        Padded zero("0");
        Padded none("-1");
        EXPECT_EQ(memo.find(thirty.line()).proximity->metres, mph ? "30.49" : "100");
        // "40" has a row with an empty distance, "50" has no row and "-1" asks for the unknown
        // speed itself. All three end the same way, and NoRow still counts as Found, not as an
        // error.
        for (Padded* tag : {&forty, &fifty, &none}) {
            const Proximity& proximity = *memo.find(tag->line()).proximity;
            EXPECT_EQ(proximity.status, Proximity::Status::Found);
            EXPECT_EQ(proximity.source, Source::NoRow);
            EXPECT_EQ(proximity.metres, "");
        }
        // A tag of 0 means no alert is wanted, so it never falls back; the same check further down
        // holds even with two unknown-speed rows in the table.
        EXPECT_EQ(memo.find(zero.line()).proximity->source, Source::NoAlertWanted);

        table.append_row({"Unknown", "Unknown", "250", ""});
        EXPECT_EQ(memo.find(fifty.line()).proximity->source, Source::UnknownSpeed);
        EXPECT_EQ(memo.find(fifty.line()).proximity->metres, mph ? "76.22" : "250");
        EXPECT_EQ(memo.find(fifty.line()).proximity->row, 3u);
        // For "-1" the unknown-speed row is the direct match, hence SpeedRow, while "50" reaches
        // the same row 3 only as a fallback and reports UnknownSpeed.
        EXPECT_EQ(memo.find(none.line()).proximity->source, Source::SpeedRow);
        // The type decides, not the position: this row 4 wins over row 3. Its lower-case "unknown"
        // also shows that the word is matched without regard to case.
        table.append_row({"Fixed", "unknown", "328", ""});  // the list's type comes first
        EXPECT_EQ(memo.find(forty.line()).proximity->metres, mph ? "100.00" : "328");
        EXPECT_EQ(memo.find(forty.line()).proximity->row, 4u);
        EXPECT_EQ(memo.find(zero.line()).proximity->source, Source::NoAlertWanted);
        table.append_row({"Fixed", "0", "10", ""});
        EXPECT_EQ(memo.find(zero.line()).proximity->source, Source::SpeedRow);  // a row of its own
        EXPECT_EQ(memo.find(zero.line()).proximity->row, 5u);
    }
}

}  // namespace
}  // namespace speedvane
