#include "common/failure.h"

#include <cassert>
#include <system_error>

namespace speedvane {

const char* failure_kind_name(FailureKind kind) {
    switch (kind) {
        case FailureKind::InvalidArgument:
            return "Invalid argument";
        case FailureKind::FileNotFound:
            return "File not found";
        case FailureKind::AccessDenied:
            return "Access denied";
        case FailureKind::SubscriptOutOfRange:
            return "Subscript out of range";
        case FailureKind::TypeMismatch:
            return "Type mismatch";
        case FailureKind::FileAlreadyExists:
            return "File already exists";
        case FailureKind::InvalidLatitude:
            return "Invalid latitude";
        case FailureKind::InvalidLongitude:
            return "Invalid longitude";
        case FailureKind::InvalidCharacter:
            return "Invalid character";
        case FailureKind::ReadError:
            return "Read error";
        case FailureKind::WriteError:
            return "Write error";
        case FailureKind::InvalidUnitsName:
            return "Invalid units name";
        case FailureKind::IncompleteRow:
            return "Incomplete row";
        case FailureKind::ReadPastEnd:
            return "Input past end of file";
        case FailureKind::FileInUse:
            return "File in use";
        case FailureKind::FileChanged:
            return "File changed";
        case FailureKind::OutOfMemory:
            return "Out of memory";
    }
    return "Unknown failure";
}

FailurePlace FailurePlace::list_line(std::uint64_t line, std::string_view ftitle) {
    FailurePlace place;
    place.short_form = "in line " + std::to_string(line);
    place.in_file = place.short_form + " of '" + std::string(ftitle) + "'";
    place.line = static_cast<std::int64_t>(line);
    return place;
}

FailurePlace FailurePlace::table_row(std::uint64_t row, std::string_view unit_file,
                                     std::string_view ftitle) {
    FailurePlace place;
    place.short_form = "in row " + std::to_string(row) + " of '" + std::string(unit_file) + "'";
    place.in_file = place.short_form + " while converting '" + std::string(ftitle) + "'";
    return place;
}

Failure Failure::because(FailureKind kind, std::string_view cause, std::int64_t line) {
    // The kind's name is put in front here; a cause that brings it again would show it twice.
    assert(!cause.starts_with(std::string(failure_kind_name(kind)) + ":"));
    std::string description = failure_kind_name(kind);
    description += ": ";
    description += cause;
    Failure failure(kind, std::move(description), line);
    failure.m_cause = cause;
    return failure;
}

Failure Failure::at(FailureKind kind, const FailurePlace& place, std::string_view cause) {
    std::string description = failure_kind_name(kind);
    description += ' ';
    description += place.in_file;
    if (!cause.empty()) {
        description += ": ";
        description += cause;
    }
    Failure failure(kind, std::move(description), place.line);
    failure.m_cause = cause;
    failure.m_summary += ' ';
    failure.m_summary += place.short_form;
    return failure;
}

Failure Failure::with_more(std::string_view more) const {
    Failure failure = *this;
    failure.m_description += more;
    failure.m_cause += more;
    return failure;
}

Failure Failure::with_system_error(int error_number) const {
    Failure failure = *this;
    failure.m_system_error = error_number;
    return failure;
}

std::string system_error_text(int error_number) {
    return std::generic_category().message(error_number);
}

std::string quoted_for_message(std::string_view text) {
    constexpr std::size_t kMaxShown = 40;
    std::string out = "'";
    if (text.size() <= kMaxShown) {
        out.append(text);
    } else {
        // Cut before a character, never inside one: the message is UTF-8 text.
        std::size_t cut = kMaxShown;
        while (cut > 0 && (static_cast<unsigned char>(text[cut]) & 0xC0u) == 0x80u) {
            --cut;
        }
        out.append(text.substr(0, cut));
        out.append("...");
    }
    out.push_back('\'');
    return out;
}

}  // namespace speedvane
