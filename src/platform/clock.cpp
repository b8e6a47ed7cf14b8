/*
 * Reads the system clocks and packs times into DOS date and time words. A fixed clock, once set,
 * replaces the real one in both now() and secondsSince1970(), so the two agree; monotonicMs()
 * ignores it and keeps running.
 */
#include "platform/clock.h"

#include <time.h>

#include <algorithm>

namespace platform {

namespace {

std::optional<ClockTime> fixedClock;

}  // namespace

ClockTime localTime(int64_t seconds) {
    const time_t when = static_cast<time_t>(seconds);
    tm local{};
    localtime_r(&when, &local);
    ClockTime t;
    t.year = local.tm_year + 1900;
    t.month = local.tm_mon + 1;
    t.day = local.tm_mday;
    t.hour = local.tm_hour;
    t.minute = local.tm_min;
    t.second = local.tm_sec;
    return t;
}

ClockTime now() {
    if (fixedClock) return *fixedClock;
    timespec stamp{};
    clock_gettime(CLOCK_REALTIME, &stamp);
    ClockTime t = localTime(stamp.tv_sec);
    // Ten million nanoseconds make one hundredth, so the result is 0 to 99.
    t.hundredths = static_cast<int>(stamp.tv_nsec / 10'000'000);
    return t;
}

int64_t secondsSince1970() {
    if (!fixedClock) return static_cast<int64_t>(time(nullptr));
    tm local{};
    local.tm_year = fixedClock->year - 1900;
    local.tm_mon = fixedClock->month - 1;
    local.tm_mday = fixedClock->day;
    local.tm_hour = fixedClock->hour;
    local.tm_min = fixedClock->minute;
    local.tm_sec = fixedClock->second;
    // Lets mktime find out whether summer time applies on that date; 0 would read a summer time as
    // standard time.
    local.tm_isdst = -1;
    return static_cast<int64_t>(mktime(&local));
}

void setFixedClock(std::optional<ClockTime> fixed) { fixedClock = fixed; }

uint16_t dosDate(const ClockTime& t) {
    // The word holds the years 1980 to 2107; other years are held at the ends.
    if (t.year < 1980) return (1 << 5) | 1;
    if (t.year > 2107) return static_cast<uint16_t>((127 << 9) | (12 << 5) | 31);
    // 15 March 2024 gives 44 * 512 + 3 * 32 + 15 = 22639.
    return static_cast<uint16_t>(((t.year - 1980) << 9) | (t.month << 5) | t.day);
}

uint16_t dosTime(const ClockTime& t) {
    // A leap second (60) still fits the two-second field.
    const int second = std::min(t.second, 59);
    // Odd seconds are rounded down: 13:45:31 is stored as 13:45:30.
    return static_cast<uint16_t>((t.hour << 11) | (t.minute << 5) | (second / 2));
}

int64_t monotonicMs() {
    timespec stamp{};
    clock_gettime(CLOCK_MONOTONIC_COARSE, &stamp);
    return static_cast<int64_t>(stamp.tv_sec) * 1000 + stamp.tv_nsec / 1'000'000;
}

}  // namespace platform
