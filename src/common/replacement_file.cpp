#include "common/replacement_file.h"

#include <cerrno>
#include <random>
#include <system_error>

#if __has_include(<unistd.h>)
#include <unistd.h>
#define SPEEDVANE_HAVE_FSYNC 1
#endif

#include "common/block_writer.h"
#include "common/failure.h"

namespace speedvane {
namespace {

std::string random_suffix() {
    static std::mt19937_64 generator{std::random_device{}()};
    static constexpr char kDigits[] = "0123456789abcdef";
    std::uint64_t bits = generator();
    std::string suffix;
    for (int i = 0; i < 12; ++i) {
        suffix.push_back(kDigits[bits & 0xF]);
        bits >>= 4;
    }
    return suffix;
}

}  // namespace

ReplacementFile::ReplacementFile(std::filesystem::path target, std::string display_name)
    : m_target(std::move(target)), m_display_name(std::move(display_name)) {
    int error_number = 0;
    for (int attempt = 0; attempt < 16 && m_file == nullptr; ++attempt) {
        // Hidden, beside the target, so that the rename never crosses file systems.
        m_temporary = m_target.parent_path() /
                      ("." + m_target.filename().string() + "." + random_suffix() + ".tmp");
        errno = 0;
        m_file = std::fopen(m_temporary.c_str(), "wbx");  // "x": never reuse an existing file
        error_number = errno;
        if (m_file == nullptr && error_number != EEXIST) {
            break;
        }
    }
    if (m_file == nullptr) {
        throw Failure(FailureKind::AccessDenied, "Access denied: cannot create '" + m_display_name +
                                                     "': " + system_error_text(error_number));
    }
    std::setvbuf(m_file, nullptr, _IONBF, 0);  // blocks are ours; no second copy in stdio
    m_buffer.reserve(kBlockSize + 4096);
}

ReplacementFile::~ReplacementFile() {
    if (!m_committed) {
        discard();
    }
}

void ReplacementFile::fail_write(int error_number) const {
    throw Failure(FailureKind::WriteError, "Write error: cannot write '" + m_display_name +
                                               "': " + system_error_text(error_number));
}

void ReplacementFile::write_out() {
    if (m_buffer.size() >= kBlockSize && !m_writer) {
        m_writer = std::make_unique<BlockWriter>(m_file, kBlockSize + 4096);
    }
    if (m_writer) {
        if (int error_number = m_writer->hand_over(m_buffer)) {
            fail_write(error_number);
        }
        m_buffer.reserve(kBlockSize + 4096);  // a no-op while the writer has spare blocks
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

void ReplacementFile::commit(bool durable) {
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
#ifdef SPEEDVANE_HAVE_FSYNC
    if (ok && durable) {
        ok = ::fsync(::fileno(m_file)) == 0;
    }
#else
    (void)durable;
#endif
    int error_number = errno;
    ok = (std::fclose(m_file) == 0) && ok;
    if (error_number == 0) {
        error_number = errno;
    }
    m_file = nullptr;
    if (!ok) {
        fail_write(error_number != 0 ? error_number : EIO);
    }
    std::error_code ec;
    std::filesystem::rename(m_temporary, m_target, ec);
    if (ec) {
        throw Failure(FailureKind::AccessDenied,
                      "Access denied: cannot replace '" + m_display_name + "': " + ec.message());
    }
    m_committed = true;
}

void ReplacementFile::discard() noexcept {
    m_writer.reset();  // the blocks handed over are written before the file goes
    if (m_file != nullptr) {
        std::fclose(m_file);
        m_file = nullptr;
    }
    std::error_code ec;
    std::filesystem::remove(m_temporary, ec);
}

}  // namespace speedvane
