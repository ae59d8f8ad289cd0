#include "common/failure.h"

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
