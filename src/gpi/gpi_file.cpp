#include "gpi/gpi_file.h"

#include "common/replacement_file.h"

namespace speedvane::gpi {

GpiFile::GpiFile(std::filesystem::path target, std::string display_name, std::string_view title,
                 std::uint32_t created, std::optional<Icon> icon)
    : m_target(std::move(target)),
      m_display_name(std::move(display_name)),
      m_writer(title, created, std::move(icon)) {}

GpiFile::~GpiFile() = default;

void GpiFile::begin(std::size_t expected_points, TemporarySweep* sweep) {
    m_file =
        std::make_unique<ReplacementFile>(m_target, m_display_name, LinkedTarget::Replaced, sweep);
    m_writer.expect_points(expected_points);
}

void GpiFile::finish() {
    m_writer.write(*m_file);
    m_file->finish_writing(/*durable=*/false);
}

void GpiFile::abandon() noexcept {
    m_file.reset();
}

}  // namespace speedvane::gpi
