#include "gpi/gpi_file.h"

#include "common/number_reading.h"
#include "common/replacement_file.h"
#include "gpi/alert_values.h"

namespace speedvane::gpi {
namespace {

// A coordinate the conversion has checked as a plain decimal number. The common form (an
// optional sign, digits and one period, at most 15 digits) is read in one loop: the digits
// form an integer below 2^53 and the power of ten is exact, so one division gives the
// correctly rounded value, the one parse_plain_decimal gives; any other form goes to it.
double coordinate_of(std::string_view text) {
    static constexpr double kPowersOfTen[] = {1e0, 1e1, 1e2,  1e3,  1e4,  1e5,  1e6,  1e7,
                                              1e8, 1e9, 1e10, 1e11, 1e12, 1e13, 1e14, 1e15};
    const char* at = text.data();
    const char* const end = at + text.size();
    const bool negative = at != end && *at == '-';
    if (at != end && (*at == '-' || *at == '+')) {
        ++at;
    }
    std::uint64_t mantissa = 0;
    auto take_digits = [&] {
        const char* const start = at;
        for (; at != end; ++at) {
            const unsigned digit = static_cast<unsigned char>(*at) - unsigned{'0'};
            if (digit >= 10) {
                break;
            }
            mantissa = mantissa * 10 + digit;
        }
        return static_cast<std::size_t>(at - start);
    };
    const std::size_t whole_digits = take_digits();
    std::size_t fraction_digits = 0;
    if (at != end && *at == '.') {
        ++at;
        fraction_digits = take_digits();
    }
    const std::size_t digits = whole_digits + fraction_digits;
    if (at != end || digits == 0 || digits > 15) {
        return parse_plain_decimal(text).value_or(0);
    }
    const double value = static_cast<double>(mantissa) / kPowersOfTen[fraction_digits];
    return negative ? -value : value;
}

}  // namespace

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
    m_writer.add(GpiPoint{coordinate_of(latitude), coordinate_of(longitude), name, comment,
                          proximity_of(proximity), speed_in_name(name, m_miles_per_hour)});
}

std::optional<double> GpiFile::proximity_of(std::string_view text) {
    for (const KnownDistance& known : m_known_distances) {
        if (known.text == text) {
            return known.metres;
        }
    }
    KnownDistance& place = m_known_distances[m_next_known++ % m_known_distances.size()];
    place.text.assign(text);
    place.metres = text.empty() ? std::nullopt : parse_plain_decimal(text);
    return place.metres;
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
