#include "gpi/gpi_file.h"

#include "common/number_reading.h"
#include "common/replacement_file.h"
#include "gpi/alert_values.h"

namespace speedvane::gpi {

GpiFile::GpiFile(std::filesystem::path target, std::string display_name, std::string_view title,
                 bool miles_per_hour, std::chrono::system_clock::time_point created)
    : m_target(std::move(target)),
      m_display_name(std::move(display_name)),
      m_miles_per_hour(miles_per_hour),
      m_writer(title, created) {}

GpiFile::~GpiFile() = default;

void GpiFile::add_waypoint(std::string_view latitude, std::string_view longitude,
                           std::string_view name, std::string_view comment,
                           std::string_view proximity) {
    // The conversion has checked the coordinates as decimal numbers within their ranges.
    m_writer.add(GpiPoint{parse_plain_decimal(latitude).value_or(0),
                          parse_plain_decimal(longitude).value_or(0), name, comment,
                          proximity.empty() ? std::nullopt : parse_plain_decimal(proximity),
                          speed_in_name(name, m_miles_per_hour)});
}

void GpiFile::finish() {
    m_file = std::make_unique<ReplacementFile>(m_target, m_display_name);
    ReplacementFile& file = *m_file;
    m_writer.write(file.buffer(), [&file] { file.written(); });
    file.finish_writing(/*durable=*/false);
}

void GpiFile::commit() {
    m_file->commit(/*durable=*/false);
}

}  // namespace speedvane::gpi
