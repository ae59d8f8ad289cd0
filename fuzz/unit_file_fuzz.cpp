// Loading any bytes as a unit file: no fault; a failure names the file's full path and leaves only
// whole rows in the table; every type cell is in proper case; and a loaded table that holds no
// double quote is saved and loaded back cell for cell, leaving no temporary file behind.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "alerts/unit_file.h"
#include "common/text_case.h"
#include "fuzz_support.h"

namespace {

bool holds_double_quote(const speedvane::AlertTable& table) {
    for (std::size_t row = 1; row < table.row_count(); ++row) {
        for (std::size_t column = 0; column < speedvane::kAlertColumnCount; ++column) {
            if (table.cell(row, static_cast<speedvane::AlertColumn>(column)).find('"') !=
                std::string::npos) {
                return true;
            }
        }
    }
    return false;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace speedvane;
    static const fuzz::ScratchFolder folder;
    folder.clear();
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    fuzz::write_file(folder.path() / "mph.csv", bytes);

    AlertTable table;
    const std::optional<Failure> failure = load_unit_file(folder.path(), "mph", table);
    FUZZ_CHECK(table.cell(0, AlertColumn::Speed) == "Speed (MPH)", "titles are written");
    for (std::size_t row = 1; row < table.row_count(); ++row) {
        const std::string& type = table.cell(row, AlertColumn::Type);
        FUZZ_CHECK(proper_case(type) == type, "type cell not in proper case");
    }
    if (failure) {
        FUZZ_CHECK(failure->kind() == FailureKind::IncompleteRow, failure->description());
        const std::string named = "'" + (folder.path() / "mph.csv").string() + "'";
        FUZZ_CHECK(failure->description().find(named) != std::string::npos,
                   "failure does not name the file: " + failure->description());
        FUZZ_CHECK(failure->description().size() < 300, "a message that grows with the input");
        return 0;
    }
    if (holds_double_quote(table)) {
        return 0;  // a saved cell cannot hold its own quote character
    }
    const std::optional<Failure> saved = save_unit_file(folder.path(), "mph", table);
    FUZZ_CHECK(!saved, saved ? saved->description() : "");
    FUZZ_CHECK(folder.listing() == "mph.csv\n", "left behind: " + folder.listing());
    AlertTable again;
    const std::optional<Failure> reloaded = load_unit_file(folder.path(), "mph", again);
    FUZZ_CHECK(!reloaded, reloaded ? reloaded->description() : "");
    FUZZ_CHECK(again == table, "save and load changed the table");
    return 0;
}
