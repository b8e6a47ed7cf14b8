// The system clock, local time, with hundredths of a second.
#pragma once

#include <cstdint>
#include <optional>

namespace platform {

struct ClockTime {
    int year = 1980;  // full year
    int month = 1;    // 1..12
    int day = 1;      // 1..31
    int hour = 0;
    int minute = 0;
    int second = 0;
    int hundredths = 0;
};

ClockTime now();
// Seconds since 1970 in local time, hundredths 0.
ClockTime localTime(int64_t seconds);
// Seconds since 1970 of now(): of the fixed clock too, read as local time.
int64_t secondsSince1970();
// Tests fix the clock; nullopt gives the real one back.
void setFixedClock(std::optional<ClockTime> fixed);

// (year-1980)*512 + month*32 + day; years before 1980 give 1 January 1980,
// years after 2107 give 31 December 2107.
uint16_t dosDate(const ClockTime& t);
uint16_t dosTime(const ClockTime& t);  // hour*2048 + minute*32 + second/2

// Milliseconds from a coarse monotonic clock (a few ms resolution): cheap
// enough for a loop to pace its keyboard looks and screen updates per line.
int64_t monotonicMs();

}  // namespace platform
