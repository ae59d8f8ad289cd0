#include "ui/regional_settings.h"

#include <chrono>

#include "ui/qt_text.h"

namespace speedvane::ui {

NumberNotation number_notation_of(const QLocale& locale) {
    const QString separator = locale.decimalPoint();
    if (separator.size() == 1 && separator.at(0).unicode() < 0x80) {
        return NumberNotation{static_cast<char>(separator.at(0).unicode())};
    }
    return NumberNotation::period();
}

std::string date_time_text(const QDateTime& moment, const QLocale& locale) {
    // One format over the whole moment, so that a time zone in the long time format is the
    // moment's own.
    const QString format = locale.dateFormat(QLocale::ShortFormat) + QLatin1Char(' ') +
                           locale.timeFormat(QLocale::LongFormat);
    return to_std_string(locale.toString(moment, format));
}

WallClock wall_clock_of(LocalClock clock) {
    WallClock wall;
    wall.now = [clock = std::move(clock)] {
        return WallClock::TimePoint(std::chrono::milliseconds(clock().toMSecsSinceEpoch()));
    };
    wall.local_text = [](WallClock::TimePoint moment) {
        const auto since_epoch =
            std::chrono::duration_cast<std::chrono::milliseconds>(moment.time_since_epoch());
        return date_time_text(QDateTime::fromMSecsSinceEpoch(since_epoch.count()),
                              QLocale::system());
    };
    return wall;
}

}  // namespace speedvane::ui
