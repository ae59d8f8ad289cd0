#include "common/temporary_file_transaction.h"

#include <cerrno>
#include <optional>
#include <random>
#include <system_error>

#include "common/failure.h"
#include "platform/atomic_replace.h"
#include "platform/file_identity.h"
#include "platform/file_lock.h"
#include "platform/kept_attributes.h"
#include "platform/program_location.h"

namespace speedvane {
namespace {

namespace fs = std::filesystem;

constexpr std::size_t kSuffixDigits = 12;
constexpr std::string_view kTemporaryEnd = ".tmp";
// "." before the name, "." and the digits after it, then ".tmp".
constexpr std::size_t kTemporaryExtra = 1 + 1 + kSuffixDigits + kTemporaryEnd.size();

constexpr const char* kMakeRoom = ": make room on the disk and try again";

// No room for the file: the disk (or its table of files) is full, a quota or a file size
// limit (ulimit -f) is reached.
bool is_disk_full(int error_number) {
    bool full = error_number == ENOSPC || error_number == EFBIG;
#ifdef EDQUOT
    full = full || error_number == EDQUOT;
#endif
    return full;
}

std::string random_suffix() {
    // A generator for each thread, seeded there at its first draw: a draw changes the
    // generator's state, so one generator shared by threads would be a data race, and two
    // threads could draw the same name. Only the window's thread names temporary files today,
    // but the unit search already runs on a thread of its own.
    thread_local std::mt19937_64 generator{std::random_device{}()};
    static constexpr char kDigits[] = "0123456789abcdef";
    std::uint64_t bits = generator();
    std::string suffix;
    for (std::size_t i = 0; i < kSuffixDigits; ++i) {
        suffix.push_back(kDigits[bits & 0xF]);
        bits >>= 4;
    }
    return suffix;
}

// The target's name as it stands in its temporary files: whole where that fits in a file
// name, else cut before a character so that the temporary name just fits.
fs::path::string_type name_in_temporary(const fs::path& target) {
    fs::path::string_type name = target.filename().native();
    const std::size_t longest = platform::longest_file_name(target.parent_path());
    if (name.size() + kTemporaryExtra > longest && longest > kTemporaryExtra) {
        std::size_t cut = longest - kTemporaryExtra;
        if constexpr (sizeof(fs::path::value_type) == 1) {
            // UTF-8: never inside a character
            while (cut > 0 && (static_cast<unsigned char>(name[cut]) & 0xC0u) == 0x80u) {
                --cut;
            }
        } else {
            // UTF-16: never between the two halves of a surrogate pair
            if (cut > 0 && (static_cast<unsigned>(name[cut]) & 0xFC00u) == 0xDC00u) {
                --cut;
            }
        }
        name.resize(cut);
    }
    return name;
}

fs::path::string_type native_text(std::string_view ascii) {
    return fs::path::string_type(ascii.begin(), ascii.end());
}

bool is_temporary_of(const fs::path::string_type& candidate, const fs::path::string_type& name) {
    const fs::path::string_type end = native_text(kTemporaryEnd);
    if (candidate.size() != name.size() + kTemporaryExtra || candidate[0] != '.' ||
        candidate.compare(1, name.size(), name) != 0 || candidate[1 + name.size()] != '.' ||
        candidate.compare(candidate.size() - end.size(), end.size(), end) != 0) {
        return false;
    }
    for (std::size_t i = 2 + name.size(); i < 2 + name.size() + kSuffixDigits; ++i) {
        const auto c = candidate[i];
        if (!((c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'))) {
            return false;
        }
    }
    return true;
}

}  // namespace

namespace {

// A transaction that is still writing holds the lock: its file is left alone.
bool remove_if_abandoned(const fs::path& candidate) {
    int error_number = 0;
    const platform::FileDescriptor file(platform::open_entry_no_follow(candidate, error_number));
    return file && platform::kind_of(file.get()) == platform::EntryKind::RegularFile &&
           platform::try_lock_exclusively(file.get()) == platform::LockOutcome::Locked &&
           platform::remove_file(candidate) == 0;
}

fs::path folder_of(const fs::path& target) {
    return target.parent_path().empty() ? fs::path(".") : target.parent_path();
}

}  // namespace

fs::path new_temporary_path(const fs::path& target) {
    // Hidden, beside the target, so that the rename never crosses file systems.
    return target.parent_path() / (native_text(".") + name_in_temporary(target) + native_text(".") +
                                   native_text(random_suffix()) + native_text(kTemporaryEnd));
}

std::size_t remove_abandoned_temporaries(const fs::path& target) noexcept {
    std::size_t removed = 0;
    try {
        const fs::path::string_type name = name_in_temporary(target);
        std::error_code ec;
        for (fs::directory_iterator entry(folder_of(target), ec), end; !ec && entry != end;
             entry.increment(ec)) {
            const fs::path candidate = entry->path();
            if (is_temporary_of(candidate.filename().native(), name) &&
                remove_if_abandoned(candidate)) {
                ++removed;
            }
        }
    } catch (...) {
        // Tidying up is no reason for a save to fail.
    }
    return removed;
}

std::size_t TemporarySweep::remove_for(const fs::path& target) noexcept {
    std::size_t removed = 0;
    try {
        const fs::path folder = folder_of(target);
        auto found = m_folders.find(folder);
        if (found == m_folders.end()) {
            found = m_folders.emplace(folder, look_at(folder)).first;
        }
        const auto candidates = found->second.find(name_in_temporary(target));
        if (candidates == found->second.end()) {
            return 0;
        }
        for (const fs::path& candidate : candidates->second) {
            removed += remove_if_abandoned(candidate) ? 1 : 0;
        }
        found->second.erase(candidates);
    } catch (...) {
        // Tidying up is no reason for a save to fail.
    }
    return removed;
}

TemporarySweep::Found TemporarySweep::look_at(const fs::path& folder) {
    Found found;
    const fs::path::string_type end = native_text(kTemporaryEnd);
    std::error_code ec;
    for (fs::directory_iterator entry(folder, ec), stop; !ec && entry != stop;
         entry.increment(ec)) {
        const fs::path::string_type candidate = entry->path().filename().native();
        // ".<name>.<digits>.tmp": the name is what is left between the first "." and the
        // digits; is_temporary_of checks the whole form.
        if (candidate.size() <= kTemporaryExtra) {
            continue;
        }
        const fs::path::string_type name = candidate.substr(1, candidate.size() - kTemporaryExtra);
        if (is_temporary_of(candidate, name)) {
            found[name].push_back(entry->path());
        }
    }
    return found;
}

TemporaryFileTransaction::TemporaryFileTransaction(fs::path target, std::string display_name,
                                                   LinkedTarget linked, TemporarySweep* sweep)
    : m_target(std::move(target)), m_display_name(std::move(display_name)) {
    std::error_code ec;
    if (linked == LinkedTarget::WrittenThrough &&
        fs::is_symlink(fs::symlink_status(m_target, ec))) {
        // A link to a missing file is replaced like a file: there is nothing to write through.
        fs::path resolved = fs::canonical(m_target, ec);
        if (!ec) {
            m_target = std::move(resolved);
        }
    }
    if (sweep != nullptr) {
        sweep->remove_for(m_target);
    } else {
        remove_abandoned_temporaries(m_target);
    }
    create_temporary();
}

void TemporaryFileTransaction::create_temporary() {
    const std::optional<platform::KeptAttributes> replaced =
        platform::attributes_of_regular_file(m_target);
    int error_number = 0;
    for (int attempt = 0; attempt < 16 && !m_file; ++attempt) {
        m_temporary = new_temporary_path(m_target);
        // Private until it has the replaced file's attributes; never an existing file.
        platform::FileDescriptor file(
            platform::create_new_file(m_temporary, replaced.has_value(), error_number));
        if (!file) {
            if (error_number != EEXIST) {
                break;
            }
            continue;
        }
        // Another copy that tidies up could have taken the file between its creation and
        // the lock: then it is gone, and a new one is made.
        int named_error = 0;
        const std::optional<platform::FileIdentity> opened = platform::identity_of(file.get());
        const std::optional<platform::FileIdentity> named =
            platform::entry_identity_at(m_temporary, named_error);
        if (platform::try_lock_exclusively(file.get()) != platform::LockOutcome::Locked ||
            !opened || !named || !opened->same_file_as(*named)) {
            error_number = EEXIST;
            continue;
        }
        if (replaced) {
            platform::give_attributes(file.get(), *replaced);
        }
        platform::FileDescriptor lock(platform::duplicate_file(file.get(), error_number));
        if (!lock) {
            platform::remove_file(m_temporary);
            break;
        }
        m_file = std::move(file);
        m_lock = std::move(lock);
    }
    if (!m_file) {
        throw Failure::because(FailureKind::AccessDenied,
                               "cannot create '" + m_display_name +
                                   "': " + system_error_text(error_number) +
                                   (is_disk_full(error_number) ? kMakeRoom : ""))
            .with_system_error(error_number);
    }
}

TemporaryFileTransaction::~TemporaryFileTransaction() {
    abandon();
}

void TemporaryFileTransaction::fail_write(int error_number) {
    abandon();
    throw Failure::because(FailureKind::WriteError,
                           "cannot write '" + m_display_name +
                               "': " + system_error_text(error_number) +
                               (is_disk_full(error_number) ? kMakeRoom : ""))
        .with_system_error(error_number);
}

void TemporaryFileTransaction::close_written(bool durable) {
    if (!m_file) {
        return;  // closed already
    }
    int error_number = durable ? platform::flush_to_disk(m_file.get()) : 0;
    const int close_error = m_file.close();
    if (error_number == 0) {
        error_number = close_error;
    }
    if (error_number != 0) {
        fail_write(error_number);
    }
}

void TemporaryFileTransaction::commit() {
    if (const int error_number = platform::replace_by_rename(m_temporary, m_target)) {
        abandon();
        throw Failure::because(
            FailureKind::AccessDenied,
            "cannot replace '" + m_display_name + "': " + system_error_text(error_number))
            .with_system_error(error_number);
    }
    m_committed = true;
    m_lock.reset();  // the file has its name now: nothing to tell it from
}

void TemporaryFileTransaction::abandon() noexcept {
    m_file.reset();
    if (!m_committed && !m_temporary.empty() && m_lock) {
        platform::remove_file(m_temporary);
    }
    m_lock.reset();
}

}  // namespace speedvane
