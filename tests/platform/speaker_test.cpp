/*
 * Checks the process-wide beep count and bell handler: a beep counts with or without a handler,
 * and a tone does not.
 */
#include "platform/speaker.h"

#include <gtest/gtest.h>

namespace {

TEST(Speaker, BeepsAreCountedAndRingTheBell) {
    platform::setDelaysEnabled(false);
    platform::resetBeepCount();
    int rings = 0;
    platform::beep();
    platform::setBellHandler([&] { ++rings; });
    platform::beep();
    platform::tone(1193, 18);  // silent
    EXPECT_EQ(platform::beepCount(), 2);
    EXPECT_EQ(rings, 1);
    // The handler refers to the local `rings`, so it must not outlive this test.
    platform::setBellHandler(nullptr);
    platform::resetBeepCount();
    EXPECT_EQ(platform::beepCount(), 0);
}

}  // namespace
