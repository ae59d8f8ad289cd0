#include "alerts/unit_file.h"

#include "common/field_reader.h"
#include "common/replacement_file.h"
#include "common/text_block.h"
#include "common/text_case.h"
#include "common/whole_file.h"

namespace speedvane {
namespace {

Failure invalid_units(const std::string& units) {
    return Failure(FailureKind::InvalidUnitsName,
                   "Invalid units name: " + quoted_for_message(units) +
                       " names no unit file in the program folder");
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

std::optional<Failure> load_unit_file(const std::filesystem::path& program_folder,
                                      const std::string& units, AlertTable& table) {
    table.set_titles(alert_table_titles(units));
    table.clear_data_rows();
    auto path = unit_file_path(program_folder, units);
    if (!path) {
        return invalid_units(units);
    }
    const std::string name = units + ".csv";
    try {
        const std::string text = read_whole_file(*path, "unit file " + name);
        FieldReader reader(text);
        while (!reader.at_end()) {
            AlertTable::Row row;
            std::size_t filled = 0;
            for (; filled < kAlertColumnCount && !reader.at_end(); ++filled) {
                row[filled] = reader.read_field();
            }
            if (filled < kAlertColumnCount) {
                return Failure(FailureKind::IncompleteRow,
                               "Incomplete row: the unit file '" + name + "' ends inside row " +
                                   std::to_string(table.row_count()) + " (" +
                                   std::to_string(filled) + " of its 4 fields)",
                               static_cast<std::int64_t>(reader.line()));
            }
            row[0] = proper_case(row[0]);
            table.append_row(std::move(row));
        }
    } catch (const Failure& failure) {
        return failure;
    }
    return std::nullopt;
}

std::optional<Failure> save_unit_file(const std::filesystem::path& program_folder,
                                      const std::string& units, const AlertTable& table) {
    auto path = unit_file_path(program_folder, units);
    if (!path) {
        return invalid_units(units);
    }
    try {
        ReplacementFile file(*path, "unit file " + units + ".csv");
        TextBlock& out = file.buffer();
        const std::size_t data_rows = table.row_count() - 1;
        for (std::size_t row = 1; row <= data_rows; ++row) {
            for (std::size_t column = 0; column < kAlertColumnCount; ++column) {
                if (column > 0) {
                    out.push_back(',');
                }
                out.push_back('"');
                out.append(table.cell(row, static_cast<AlertColumn>(column)));
                out.push_back('"');
            }
            out.append("\r\n");
            file.written();
        }
        file.commit(/*durable=*/true);
    } catch (const Failure& failure) {
        return failure;
    }
    return std::nullopt;
}

}  // namespace speedvane
