/*
 * Couples the buffered output to the transaction: output errors come back as numbers, which
 * fail_write turns into a thrown Failure.
 */
#include "common/replacement_file.h"

namespace speedvane {

ReplacementFile::ReplacementFile(std::filesystem::path target, std::string display_name,
                                 LinkedTarget linked, TemporarySweep* sweep)
    : m_transaction(std::move(target), std::move(display_name), linked, sweep),
      m_output(m_transaction.file()) {}

ReplacementFile::~ReplacementFile() = default;

// The output lets go first, since the transaction then closes the file it writes to.
void ReplacementFile::fail_write(int error_number) {
    m_output.drop();
    m_transaction.fail_write(error_number);
}

void ReplacementFile::write_out() {
    if (const int error_number = m_output.write_out()) {
        fail_write(error_number);
    }
}

void ReplacementFile::finish_writing(bool durable) {
    // Lets commit() follow an earlier finish_writing(); durable has no effect on that second pass.
    if (!m_transaction.is_open()) {
        return;  // written and closed already
    }
    if (const int error_number = m_output.finish()) {
        fail_write(error_number);
    }
    m_transaction.close_written(durable);
}

void ReplacementFile::commit(bool durable) {
    finish_writing(durable);
    m_transaction.commit();
}

}  // namespace speedvane
