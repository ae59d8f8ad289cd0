#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "common/failure.h"
#include "conversion/distance_lookup.h"

namespace speedvane {
namespace {

AlertTable table_of(const std::vector<AlertTable::Row>& rows) {
    AlertTable table;
    table.set_titles(alert_table_titles("mph"));
    for (const auto& row : rows) {
        table.append_row(row);
    }
    return table;
}

// The table of the worked example: types, speeds and distances; times do not matter.
AlertTable worked_table() {
    return table_of({
        {"Fixed", "30", "500", ""},
        {"Fixed", "Unknown", "300", ""},
        {"Mobile", "30", "800", ""},
        {"Unknown", "30", "400", ""},
        {"Unknown", "Unknown", "250", ""},
        {"Fixed", "40", "", ""},
        {"Unknown", "40", "350", ""},
    });
}

struct LookupCase {
    const char* why;
    std::string speed;
    std::string ftitle;
    std::string expected;
};

TEST(GetDistance, WorkedExample) {
    const AlertTable table = worked_table();
    const std::vector<LookupCase> cases = {
        {"pass 1, row 1", "30", "Fixed.csv", "500"},
        {"speed cell Unknown serves -1", "-1", "Fixed.csv", "300"},
        {"-1.0 reads as -1", "-1.0", "Fixed.csv", "300"},
        {"first type in table order wins", "30", "Mobile Fixed.csv", "500"},
        {"no type in title: pass 2", "30", "Other.csv", "400"},
        {"pass 2, unknown speed", "-1", "Other.csv", "250"},
        {"unknown in the title matches in pass 1", "-1", "Unknown roads.csv", "250"},
        {"empty distance sends to pass 2", "40", "Fixed.csv", "350"},
        {"no row in either pass", "45", "Fixed.csv", ""},
        {"30.0 equals no speed cell", "30.0", "Fixed.csv", ""},
        {"title case ignored", "30", "FIXED.CSV", "500"},
        {"blanks around -1", " -1 ", "Fixed.csv", "300"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.why);
        EXPECT_EQ(get_distance(table, c.speed, c.ftitle, NumberNotation::period()), c.expected);
    }
}

TEST(GetDistance, SpeedThatIsNoNumberFailsWheneverThereAreDataRows) {
    const AlertTable with_text_speed = table_of({{"Fixed", "fast", "100", ""}});
    for (const std::string speed : {"fast", "", "B@30"}) {
        SCOPED_TRACE(speed);
        try {
            get_distance(with_text_speed, speed, "Fixed.csv", NumberNotation::period());
            FAIL() << "no failure";
        } catch (const Failure& failure) {
            EXPECT_EQ(failure.kind(), FailureKind::TypeMismatch);
        }
        // A table of the title row alone reads nothing and never fails.
        EXPECT_EQ(get_distance(table_of({}), speed, "Fixed.csv", NumberNotation::period()), "");
    }
}

TEST(GetDistance, EdgeRows) {
    // An empty type occurs in every title but is no fallback row.
    const AlertTable empty_type = table_of({{"", "30", "111", ""}, {"Unknown", "50", "222", ""}});
    EXPECT_EQ(get_distance(empty_type, "30", "Anything.csv", NumberNotation::period()), "111");
    const AlertTable empty_type_only = table_of({{"", "60", "111", ""}});
    EXPECT_EQ(get_distance(empty_type_only, "30", "Anything.csv", NumberNotation::period()), "");

    // A speed cell "-1" serves untagged points through plain equality; UNKNOWN in any case.
    const AlertTable speeds =
        table_of({{"Fixed", "-1", "10", ""}, {"Mobile", "UNKNOWN", "20", ""}});
    EXPECT_EQ(get_distance(speeds, "-1", "Fixed.csv", NumberNotation::period()), "10");
    EXPECT_EQ(get_distance(speeds, "-1", "Mobile.csv", NumberNotation::period()), "20");

    // A fallback row with an empty distance ends the search with the empty text.
    const AlertTable empty_fallback =
        table_of({{"Unknown", "30", "", ""}, {"Unknown", "30", "99", ""}});
    EXPECT_EQ(get_distance(empty_fallback, "30", "Other.csv", NumberNotation::period()), "");

    // Distances are returned character for character.
    const AlertTable spaced = table_of({{"Fixed", "30", " 12.5 ", ""}});
    EXPECT_EQ(get_distance(spaced, "30", "Fixed.csv", NumberNotation::period()), " 12.5 ");
}

TEST(GetDistance, CommaNotationReadsTheSpeedInThatNotation) {
    const AlertTable table = worked_table();
    EXPECT_EQ(get_distance(table, "-1,0", "Fixed.csv", NumberNotation::comma()), "300");
    EXPECT_THROW(get_distance(table, "-1.0", "Fixed.csv", NumberNotation::comma()), Failure);
}

// A lookup is made for the table as it stands; the conversion's memo makes a new one after
// every change (its tests show the edits taking part).
TEST(DistanceLookup, AnswersForTheTableAsItStoodWhenMade) {
    AlertTable table = worked_table();
    const DistanceLookup lookup(table, "Fixed.csv", NumberNotation::period());
    EXPECT_EQ(lookup.find("30"), "500");
    EXPECT_EQ(lookup.find_row("30"), 1u);
    table.set_cell(1, AlertColumn::Distance, "5000");  // cells are read at each lookup
    EXPECT_EQ(lookup.find("30"), "5000");
    EXPECT_EQ(lookup.find_row("45"), 0u);
}

}  // namespace
}  // namespace speedvane
