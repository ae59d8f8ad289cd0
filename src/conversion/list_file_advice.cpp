#include "conversion/list_file_advice.h"

#include <cerrno>

namespace speedvane {

std::string list_file_advice(int error_number) {
    switch (error_number) {
        case EACCES:
        case EPERM:
        case EROFS:
            // A folder of someone else, a read-only disk or card, a packaged sample list.
            return ": copy the list into a folder of your own and convert the copy";
        case EIO:
            return ": check the disk or the card the list is on";
        default:
            return {};
    }
}

Failure with_list_file_advice(const Failure& failure) {
    const std::string advice = list_file_advice(failure.system_error());
    return advice.empty() ? failure : failure.with_more(advice);
}

}  // namespace speedvane
