#include "alerts/unit_file.h"

#include <cerrno>
#include <new>
#include <string_view>

#include "common/field_reader.h"
#include "common/path_text.h"
#include "common/replacement_file.h"
#include "common/text_block.h"
#include "common/text_case.h"
#include "common/whole_file.h"

namespace speedvane {
namespace {

constexpr std::string_view kUtf8ByteOrderMark = "\xEF\xBB\xBF";

// A cell in double quotes, as the field reader reads it back. The reader ends a quoted field
// at its next double quote and reads what follows up to the comma or line end as unquoted
// text, in which a double quote is an ordinary character. So a cell that holds a double quote
// is written as the text before its first double quote in quotes, followed by the rest as it
// stands: "Fi""xed" reads back as Fi"xed. Every cell that a load gives has that shape (the
// rest has no comma, line end or trailing blank), so it reads back the same; a cell without a
// double quote is written as it always was.
void append_cell(TextBlock& out, std::string_view cell) {
    const std::size_t quote = cell.find('"');
    out.push_back('"');
    out.append(cell.substr(0, quote));
    out.push_back('"');
    if (quote != std::string_view::npos) {
        out.append(cell.substr(quote));
    }
}

Failure invalid_units(const std::string& units) {
    return Failure::because(
        FailureKind::InvalidUnitsName,
        quoted_for_message(units) +
            " names no unit file in the program folder: choose MPH or KPH in the Units menu");
}

// Only the two unit systems have delivered tables: any other units text comes from a
// hand-edited settings.ini. A user's own entry that leads nowhere (a broken link) hides the
// delivered table until it is gone.
const char* advice_on_missing_unit_file(const ProgramFolders& folders, const std::string& units,
                                        const std::filesystem::path& path) {
    if (units != "mph" && units != "kph") {
        return ": choose MPH or KPH in the Units menu";
    }
    if (path.parent_path() != folders.unit_files.back()) {
        return ": delete it to go back to the delivered table";
    }
    return ": reinstall Speedvane to get its tables back";
}

}  // namespace

std::optional<std::filesystem::path> unit_file_path(const std::filesystem::path& program_folder,
                                                    const std::string& units) {
    if (units.empty() || units.find_first_of(std::string("/\\\0", 3)) != std::string::npos ||
        units.find("..") != std::string::npos) {
        return std::nullopt;
    }
    return program_folder / (units + ".csv");
}

std::optional<Failure> load_unit_file(const ProgramFolders& folders, const std::string& units,
                                      AlertTable& table) {
    table.set_titles(alert_table_titles(units));
    table.clear_data_rows();
    if (!unit_file_path(folders.unit_files.front(), units)) {
        return invalid_units(units);
    }
    const std::filesystem::path path = folders.unit_file_to_read(units + ".csv");
    const std::string name = utf8_from_path(path);
    try {
        const FileHandle file = open_for_reading(path, name);
        FieldReader reader(file.get(), name);
        reader.skip(kUtf8ByteOrderMark);  // saved by a text editor that marks UTF-8
        while (!reader.at_end()) {
            AlertTable::Row row;
            std::size_t filled = 0;
            for (; filled < kAlertColumnCount && !reader.at_end(); ++filled) {
                row[filled] = reader.read_field();
                row[filled].shrink_to_fit();  // the table holds the text, not its growth room
            }
            if (filled < kAlertColumnCount) {
                return Failure::because(
                    FailureKind::IncompleteRow,
                    "the unit file '" + name + "' ends inside row " +
                        std::to_string(table.row_count()) + " (" + std::to_string(filled) +
                        " of its 4 fields): every row needs a type, a speed, a distance and a "
                        "time",
                    static_cast<std::int64_t>(reader.line()));
            }
            row[0] = proper_case(row[0]);
            table.append_row(std::move(row));
        }
    } catch (const Failure& failure) {
        if (failure.kind() == FailureKind::FileNotFound) {
            return failure.with_more(advice_on_missing_unit_file(folders, units, path));
        }
        return failure;
    } catch (const std::bad_alloc&) {
        // The rows read so far go, so that the program has its memory back to go on with.
        const std::size_t rows = table.row_count() - 1;
        table.clear_data_rows();
        return Failure::because(FailureKind::OutOfMemory, "the unit file '" + name +
                                                              "' is too large to load (" +
                                                              std::to_string(rows) + " rows read)");
    }
    return std::nullopt;
}

std::optional<Failure> save_unit_file(const ProgramFolders& folders, const std::string& units,
                                      const AlertTable& table) {
    if (!unit_file_path(folders.unit_files.front(), units)) {
        return invalid_units(units);
    }
    const std::filesystem::path path = folders.unit_file_to_save(units + ".csv");
    try {
        create_missing_folders(path.parent_path());
        ReplacementFile file(path, utf8_from_path(path), LinkedTarget::WrittenThrough);
        TextBlock& out = file.buffer();
        const std::size_t data_rows = table.row_count() - 1;
        for (std::size_t row = 1; row <= data_rows; ++row) {
            for (std::size_t column = 0; column < kAlertColumnCount; ++column) {
                if (column > 0) {
                    out.push_back(',');
                }
                append_cell(out, table.cell(row, static_cast<AlertColumn>(column)));
            }
            out.append("\r\n");
            file.written();
        }
        file.commit(/*durable=*/true);
    } catch (const Failure& failure) {
        const int error_number = failure.system_error();
        if (error_number == EACCES || error_number == EPERM || error_number == EROFS) {
            return failure.with_more(": make its folder writable and save again");
        }
        return failure;
    } catch (const std::bad_alloc&) {
        return Failure::because(FailureKind::OutOfMemory,
                                "the unit file '" + units + ".csv' was not saved");
    }
    return std::nullopt;
}

}  // namespace speedvane
