#include "win32/regional_settings.h"

#include <windows.h>

#include <array>
#include <chrono>
#include <string>

#include "win32/wide_text.h"

namespace speedvane::win32 {

namespace {

// 100-nanosecond intervals between 1601-01-01 (FILETIME) and 1970-01-01 (the system clock).
constexpr std::int64_t kFileTimeAtUnixEpoch = 116444736000000000LL;

SYSTEMTIME local_time_of(WallClock::TimePoint moment) {
    const auto ticks =
        std::chrono::duration_cast<std::chrono::duration<std::int64_t, std::ratio<1, 10000000>>>(
            moment.time_since_epoch())
            .count() +
        kFileTimeAtUnixEpoch;
    FILETIME utc{};
    utc.dwLowDateTime = static_cast<DWORD>(static_cast<std::uint64_t>(ticks) & 0xFFFFFFFFu);
    utc.dwHighDateTime = static_cast<DWORD>(static_cast<std::uint64_t>(ticks) >> 32);
    SYSTEMTIME universal{};
    FileTimeToSystemTime(&utc, &universal);
    SYSTEMTIME local{};
    SystemTimeToTzSpecificLocalTime(nullptr, &universal, &local);
    return local;
}

std::string local_text_of(WallClock::TimePoint moment) {
    const SYSTEMTIME local = local_time_of(moment);
    std::array<wchar_t, 128> date{};
    std::array<wchar_t, 128> time{};
    GetDateFormatEx(LOCALE_NAME_USER_DEFAULT, DATE_SHORTDATE, &local, nullptr, date.data(),
                    static_cast<int>(date.size()), nullptr);
    GetTimeFormatEx(LOCALE_NAME_USER_DEFAULT, 0, &local, nullptr, time.data(),
                    static_cast<int>(time.size()));
    return to_utf8(date.data()) + " " + to_utf8(time.data());
}

}  // namespace

NumberNotation user_number_notation() {
    std::array<wchar_t, 8> separator{};
    if (GetLocaleInfoEx(LOCALE_NAME_USER_DEFAULT, LOCALE_SDECIMAL, separator.data(),
                        static_cast<int>(separator.size())) > 0 &&
        separator[0] > 0 && separator[0] < 0x80 && separator[1] == 0) {
        return NumberNotation{static_cast<char>(separator[0])};
    }
    return NumberNotation::period();
}

WallClock user_wall_clock() {
    return WallClock{[] { return std::chrono::system_clock::now(); }, &local_text_of};
}

}  // namespace speedvane::win32
