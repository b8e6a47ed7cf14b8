/*
 * Checks the packing of a date and time into DOS words, the clock that tests can set, and the
 * monotonic counter.
 */
#include "platform/clock.h"

#include <gtest/gtest.h>

namespace {

TEST(Clock, DosWords) {
    platform::ClockTime t;
    t.year = 2024;
    t.month = 2;
    t.day = 29;
    t.hour = 23;
    t.minute = 59;
    t.second = 59;
    // Years count from 1980, so 2024 is stored as 44. Seconds are stored in steps of two: 59
    // becomes 29.
    EXPECT_EQ(platform::dosDate(t), (44 << 9) | (2 << 5) | 29);
    EXPECT_EQ(platform::dosTime(t), (23 << 11) | (59 << 5) | 29);
    t.second = 60;  // a leap second stays in its field
    EXPECT_EQ(platform::dosTime(t), (23 << 11) | (59 << 5) | 29);

    // Years that do not fit are moved to the nearest whole date, not just the nearest year: 1970
    // gives 1 January 1980, and 2200 gives 31 December 2107.
    t.year = 1970;
    EXPECT_EQ(platform::dosDate(t), (0 << 9) | (1 << 5) | 1);
    t.year = 2200;
    EXPECT_EQ(platform::dosDate(t), (127 << 9) | (12 << 5) | 31);
}

TEST(Clock, FixedClockForTests) {
    platform::ClockTime fixed;
    fixed.year = 1994;
    fixed.hundredths = 42;
    platform::setFixedClock(fixed);
    EXPECT_EQ(platform::now().year, 1994);
    EXPECT_EQ(platform::now().hundredths, 42);
    // Gives the real clock back; without this, later tests in the same process would still read
    // 1994.
    platform::setFixedClock(std::nullopt);
    const platform::ClockTime real = platform::now();
    EXPECT_GE(real.year, 2024);
    EXPECT_GE(real.hundredths, 0);
    EXPECT_LE(real.hundredths, 99);
    EXPECT_GE(real.month, 1);
    EXPECT_LE(real.month, 12);
}

TEST(Clock, MonotonicNeverGoesBack) {
    const int64_t first = platform::monotonicMs();
    EXPECT_GE(platform::monotonicMs(), first);
}

}  // namespace
