#pragma once

#include <filesystem>
#include <optional>
#include <string>

#include "alerts/alert_table.h"
#include "common/failure.h"
#include "common/program_folders.h"

namespace speedvane {

// The unit file of a units text: the text followed by ".csv" in a folder of the program
// ("mph.csv", "kph.csv"). A units text that is empty, holds a path separator ("/" or "\"),
// "..", or a NUL names no file in the folder: nothing then, so that a settings file can never
// make the program read or write outside its folder.
std::optional<std::filesystem::path> unit_file_path(const std::filesystem::path& program_folder,
                                                    const std::string& units);

// Replaces the whole table by the unit file of the units, from the first of the program's
// unit file folders that holds it: titles for the units, then one data row per four fields
// (type in proper case). The file is read with the field reader as one flat sequence of
// fields; line breaks only separate fields. A UTF-8 byte order mark at the start of the file
// is skipped. The file is read a block at a time, so that loading takes the memory of the
// table and not that of the file as well.
//
// On failure (a units text that names no file, a missing or unreadable file, a file that ends
// inside a group of four fields) the table keeps its titles and the complete rows read so
// far, and the failure is returned; its description names the file's full path and the
// reason. A file too large for memory is an OutOfMemory failure and leaves the table with its
// titles alone.
std::optional<Failure> load_unit_file(const ProgramFolders& folders, const std::string& units,
                                      AlertTable& table);

// Writes the data rows, one line each: the four cells in double quotes, separated by commas,
// ended by CR LF, into the folder unit files are saved to, which is created when missing; a
// cell that holds a double quote is written so that it loads back the same. The file is
// replaced safely: a failure leaves the previous unit file exactly as it was and is returned
// with the file's full path and the reason. The new file keeps the mode of the one it
// replaces; where the unit file is a link, the file it links to is replaced.
std::optional<Failure> save_unit_file(const ProgramFolders& folders, const std::string& units,
                                      const AlertTable& table);

}  // namespace speedvane
