#include "common/replacement_file.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <optional>
#include <random>
#include <system_error>

#include "common/block_writer.h"
#include "common/failure.h"

namespace speedvane {
namespace {

namespace fs = std::filesystem;

constexpr std::size_t kSuffixDigits = 12;
constexpr std::string_view kTemporaryEnd = ".tmp";
// "." before the name, "." and the digits after it, then ".tmp".
constexpr std::size_t kTemporaryExtra = 1 + 1 + kSuffixDigits + kTemporaryEnd.size();

std::string random_suffix() {
    static std::mt19937_64 generator{std::random_device{}()};
    static constexpr char kDigits[] = "0123456789abcdef";
    std::uint64_t bits = generator();
    std::string suffix;
    for (std::size_t i = 0; i < kSuffixDigits; ++i) {
        suffix.push_back(kDigits[bits & 0xF]);
        bits >>= 4;
    }
    return suffix;
}

std::size_t longest_file_name(const fs::path& folder) {
    const long longest = ::pathconf(folder.empty() ? "." : folder.c_str(), _PC_NAME_MAX);
    return longest > 0 ? static_cast<std::size_t>(longest) : std::size_t{NAME_MAX};
}

// The target's name as it stands in its temporary files: whole where that fits in a file
// name, else cut before a UTF-8 character so that the temporary name just fits.
std::string name_in_temporary(const fs::path& target) {
    std::string name = target.filename().string();
    const std::size_t longest = longest_file_name(target.parent_path());
    if (name.size() + kTemporaryExtra > longest && longest > kTemporaryExtra) {
        std::size_t cut = longest - kTemporaryExtra;
        while (cut > 0 && (static_cast<unsigned char>(name[cut]) & 0xC0u) == 0x80u) {
            --cut;
        }
        name.resize(cut);
    }
    return name;
}

bool is_temporary_of(std::string_view candidate, std::string_view name) {
    if (candidate.size() != name.size() + kTemporaryExtra || candidate[0] != '.' ||
        candidate.substr(1, name.size()) != name || candidate[1 + name.size()] != '.' ||
        !candidate.ends_with(kTemporaryEnd)) {
        return false;
    }
    for (char c : candidate.substr(2 + name.size(), kSuffixDigits)) {
        if (!((c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'))) {
            return false;
        }
    }
    return true;
}

// The mode, owner and group of the regular file at path, if there is one (a link is not
// followed: the caller resolved the links it means to write through).
std::optional<struct stat> regular_file_at(const fs::path& path) {
    struct stat status {};
    if (::lstat(path.c_str(), &status) != 0 || !S_ISREG(status.st_mode)) {
        return std::nullopt;
    }
    return status;
}

}  // namespace

std::size_t remove_abandoned_temporaries(const fs::path& target) noexcept {
    std::size_t removed = 0;
    try {
        const std::string name = name_in_temporary(target);
        const fs::path folder = target.parent_path().empty() ? fs::path(".") : target.parent_path();
        std::error_code ec;
        for (fs::directory_iterator entry(folder, ec), end; !ec && entry != end;
             entry.increment(ec)) {
            const fs::path candidate = entry->path();
            if (!is_temporary_of(candidate.filename().native(), name)) {
                continue;
            }
            const int descriptor =
                ::open(candidate.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
            if (descriptor < 0) {
                continue;
            }
            struct stat status {};
            // A replacement that is still writing holds the lock: its file is left alone.
            if (::fstat(descriptor, &status) == 0 && S_ISREG(status.st_mode) &&
                ::flock(descriptor, LOCK_EX | LOCK_NB) == 0 && ::unlink(candidate.c_str()) == 0) {
                ++removed;
            }
            ::close(descriptor);
        }
    } catch (...) {
        // Tidying up is no reason for a save to fail.
    }
    return removed;
}

ReplacementFile::ReplacementFile(fs::path target, std::string display_name, LinkedTarget linked)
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
    remove_abandoned_temporaries(m_target);
    create_temporary();
    m_buffer.reserve(kBlockSize + 4096);
}

void ReplacementFile::create_temporary() {
    const std::optional<struct stat> replaced = regular_file_at(m_target);
    const std::string name = name_in_temporary(m_target);
    int error_number = 0;
    for (int attempt = 0; attempt < 16 && m_file == nullptr; ++attempt) {
        // Hidden, beside the target, so that the rename never crosses file systems.
        m_temporary = m_target.parent_path() /
                      ("." + name + "." + random_suffix() + std::string(kTemporaryEnd));
        // Private until it has the replaced file's mode; O_EXCL: never an existing file.
        const int descriptor =
            ::open(m_temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC,
                   replaced ? S_IRUSR | S_IWUSR : 0666);
        if (descriptor < 0) {
            error_number = errno;
            if (error_number != EEXIST) {
                break;
            }
            continue;
        }
        // Another copy that tidies up could have taken the file between its creation and
        // the lock: then it is gone, and a new one is made.
        struct stat opened {};
        struct stat named {};
        if (::flock(descriptor, LOCK_EX | LOCK_NB) != 0 || ::fstat(descriptor, &opened) != 0 ||
            ::lstat(m_temporary.c_str(), &named) != 0 || opened.st_ino != named.st_ino ||
            opened.st_dev != named.st_dev) {
            ::close(descriptor);
            error_number = EEXIST;
            continue;
        }
        if (replaced) {
            // chown may clear set-id bits, so the mode comes after it; an owner that may not
            // be given keeps at least the group where that may be.
            if (::fchown(descriptor, replaced->st_uid, replaced->st_gid) != 0 &&
                ::fchown(descriptor, static_cast<uid_t>(-1), replaced->st_gid) != 0) {
                // the writer's own owner and group, as any new file of theirs
            }
            ::fchmod(descriptor, replaced->st_mode & 07777);
        }
        m_lock_descriptor = ::fcntl(descriptor, F_DUPFD_CLOEXEC, 0);
        m_file = ::fdopen(descriptor, "wb");
        if (m_file == nullptr || m_lock_descriptor < 0) {
            error_number = errno;
            ::unlink(m_temporary.c_str());
            if (m_file != nullptr) {
                std::fclose(m_file);
                m_file = nullptr;
            } else {
                ::close(descriptor);
            }
            if (m_lock_descriptor >= 0) {
                ::close(m_lock_descriptor);
                m_lock_descriptor = -1;
            }
            break;
        }
    }
    if (m_file == nullptr) {
        throw Failure(FailureKind::AccessDenied, "Access denied: cannot create '" + m_display_name +
                                                     "': " + system_error_text(error_number));
    }
    std::setvbuf(m_file, nullptr, _IONBF, 0);  // blocks are ours; no second copy in stdio
}

ReplacementFile::~ReplacementFile() {
    if (!m_committed) {
        discard();
    }
}

void ReplacementFile::fail_write(int error_number) {
    discard();
    throw Failure(FailureKind::WriteError, "Write error: cannot write '" + m_display_name +
                                               "': " + system_error_text(error_number));
}

void ReplacementFile::write_out() {
    if (m_buffer.size() >= kBlockSize && !m_writer) {
        m_writer = std::make_unique<BlockWriter>(m_file);
    }
    if (m_writer) {
        if (int error_number = m_writer->hand_over(m_buffer)) {
            fail_write(error_number);
        }
        m_buffer.reserve(kBlockSize + 4096);  // a no-op when the writer gave back a block
        return;
    }
    if (m_buffer.empty()) {
        return;
    }
    errno = 0;
    std::size_t put = std::fwrite(m_buffer.data(), 1, m_buffer.size(), m_file);
    if (put != m_buffer.size()) {
        fail_write(errno != 0 ? errno : EIO);
    }
    m_buffer.clear();
}

void ReplacementFile::finish_writing(bool durable) {
    if (m_file == nullptr) {
        return;  // written and closed already
    }
    write_out();
    if (m_writer) {
        const int error_number = m_writer->finish();
        m_writer.reset();
        if (error_number != 0) {
            fail_write(error_number);
        }
    }
    errno = 0;
    bool ok = std::fflush(m_file) == 0;
    if (ok && durable) {
        ok = ::fsync(::fileno(m_file)) == 0;
    }
    int error_number = errno;
    ok = (std::fclose(m_file) == 0) && ok;
    if (error_number == 0) {
        error_number = errno;
    }
    m_file = nullptr;
    if (!ok) {
        fail_write(error_number != 0 ? error_number : EIO);
    }
}

void ReplacementFile::commit(bool durable) {
    finish_writing(durable);
    std::error_code ec;
    fs::rename(m_temporary, m_target, ec);
    if (ec) {
        discard();
        throw Failure(FailureKind::AccessDenied,
                      "Access denied: cannot replace '" + m_display_name + "': " + ec.message());
    }
    m_committed = true;
    ::close(m_lock_descriptor);  // the file has its name now: nothing to tell it from
    m_lock_descriptor = -1;
}

void ReplacementFile::discard() noexcept {
    m_writer.reset();  // the blocks handed over are written before the file goes
    if (m_file != nullptr) {
        std::fclose(m_file);
        m_file = nullptr;
    }
    if (!m_temporary.empty() && m_lock_descriptor >= 0) {
        std::error_code ec;
        fs::remove(m_temporary, ec);
    }
    if (m_lock_descriptor >= 0) {
        ::close(m_lock_descriptor);
        m_lock_descriptor = -1;
    }
}

}  // namespace speedvane
