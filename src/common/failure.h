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

// The short name of a kind as it opens a description: "Type mismatch", "Access denied", ...
const char* failure_kind_name(FailureKind kind);

// Where in a file a failure lies: a line of the point list, or a row of the alert table.
struct FailurePlace {
    // "in line 57 of 'Fixed.csv'"; the line is the failure's line().
    static FailurePlace list_line(std::uint64_t line, std::string_view ftitle);
    // "in row 14 of 'mph.csv' while converting 'Fixed.csv'": the place is in the table, not
    // in the list, and the list that met it is named, since a batch gives one error box for
    // each list. The short form leaves the list out: "in row 14 of 'mph.csv'".
    static FailurePlace table_row(std::uint64_t row, std::string_view unit_file,
                                  std::string_view ftitle);

    std::string in_file;     // "in line 57 of 'Fixed.csv'"
    std::string short_form;  // where the list is named already: "in line 57", "in row 14 of
                             // 'mph.csv'"
    std::int64_t line = 0;   // the list's line, 0 when the place is not in the list
};

// The one failure type of the core. Thrown where an operation cannot go on; the owner of the
// operation (the conversion, the unit file load and save) decides what the user sees.
//
// A description opens with the kind's name and, where it has one, its place, and goes on with
// the cause and what to do: "Subscript out of range in line 12 of 'Fixed.csv': line 12 is
// blank: delete it". because() and at() build it so from failure_kind_name(); the
// constructor takes a description as it stands.
class Failure : public std::exception {
  public:
    Failure(FailureKind kind, std::string description, std::int64_t line = 0)
        : m_kind(kind),
          m_description(std::move(description)),
          m_summary(failure_kind_name(kind)),
          m_cause(m_description),
          m_line(line) {}

    // "<Kind>: <cause>", for example "Access denied: cannot open 'Fixed.csv': Permission
    // denied".
    static Failure because(FailureKind kind, std::string_view cause, std::int64_t line = 0);
    // "<Kind> <place>: <cause>", or without a cause "<Kind> <place>".
    static Failure at(FailureKind kind, const FailurePlace& place, std::string_view cause = {});

    FailureKind kind() const noexcept { return m_kind; }
    // One line of text for the user, for example "Type mismatch in line 57 of 'Fixed.csv':
    // the speed 'fast' is not a number: ...".
    const std::string& description() const noexcept { return m_description; }
    // The kind and, where the failure has one, its place in the short form, for a line that
    // names the list already: "Invalid latitude in line 2".
    const std::string& summary() const noexcept { return m_summary; }
    // What the description says after the kind and the place: the cause and what to do.
    const std::string& cause() const noexcept { return m_cause; }
    // The 1-based line of the input the failure belongs to, 0 when it belongs to no line.
    std::int64_t line() const noexcept { return m_line; }

    // The same failure, with more said at the end of its description.
    Failure with_more(std::string_view more) const;

    // The operating system's error number (errno) behind a failure of a file, 0 when there is
    // none: the owner of the operation adds the advice that fits its own files by it.
    int system_error() const noexcept { return m_system_error; }
    Failure with_system_error(int error_number) const;

    const char* what() const noexcept override { return m_description.c_str(); }

  private:
    FailureKind m_kind;
    std::string m_description;
    std::string m_summary;
    std::string m_cause;
    std::int64_t m_line;
    int m_system_error = 0;
};

// Text of the operating system's error number (errno), for descriptions of file failures.
std::string system_error_text(int error_number);

// A field text quoted for a message: at most a few dozen characters, so that a hostile
// 50 MB field never turns into a 50 MB message box.
std::string quoted_for_message(std::string_view text);

}  // namespace speedvane
