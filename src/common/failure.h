#pragma once

#include <cstdint>
#include <exception>
#include <string>
#include <string_view>

namespace speedvane {

// What went wrong, independent of the wording shown to the user.
enum class FailureKind {
    InvalidArgument,      // a list path without a file name, a list that would be its own GPX
    FileNotFound,         // a file to read does not exist
    AccessDenied,         // a file cannot be opened, created, replaced or renamed
    SubscriptOutOfRange,  // a point line with fewer than two fields
    TypeMismatch,         // a text that should be a number is not one
    FileAlreadyExists,    // a rename target still exists
    InvalidLatitude,      // not a decimal number, or outside -90..90
    InvalidLongitude,     // not a decimal number, or outside -180..180 (180 excluded)
    InvalidCharacter,     // a character XML 1.0 cannot hold (NUL and other controls)
    ReadError,            // reading a file failed part-way
    WriteError,           // writing a file failed (disk full, I/O error)
    InvalidUnitsName,     // a units text that cannot name a file in the program folder
    IncompleteRow,        // a unit file that ends inside a row of four fields
    ReadPastEnd,          // the field reader was asked for a field after the end of the file
    FileInUse,            // a point list that another conversion holds
    FileChanged,          // a point list that was replaced or rewritten while it was converted
    OutOfMemory,          // a line or a file too large for the memory the program may use
};

// The one failure type of the core. Thrown where an operation cannot go on; the owner of the
// operation (the conversion, the unit file load and save) decides what the user sees.
class Failure : public std::exception {
  public:
    Failure(FailureKind kind, std::string description, std::int64_t line = 0)
        : m_kind(kind), m_description(std::move(description)), m_line(line) {}

    FailureKind kind() const noexcept { return m_kind; }
    // One line of text for the user, for example "Type mismatch in line 57 of 'Fixed.csv'".
    const std::string& description() const noexcept { return m_description; }
    // The 1-based line of the input the failure belongs to, 0 when it belongs to no line.
    std::int64_t line() const noexcept { return m_line; }

    const char* what() const noexcept override { return m_description.c_str(); }

  private:
    FailureKind m_kind;
    std::string m_description;
    std::int64_t m_line;
};

// The short name of a kind as it opens a description: "Type mismatch", "Access denied", ...
const char* failure_kind_name(FailureKind kind);

// Text of the operating system's error number (errno), for descriptions of file failures.
std::string system_error_text(int error_number);

// A field text quoted for a message: at most a few dozen characters, so that a hostile
// 50 MB field never turns into a 50 MB message box.
std::string quoted_for_message(std::string_view text);

}  // namespace speedvane
