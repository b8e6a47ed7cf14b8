// Every field of two settings records compared, each field its own
// expectation, so that a failure names the field that differs.
#pragma once

#include <gtest/gtest.h>

#include "settings/config.h"

namespace settings_test {

// Mismatches do not stop the run, because EXPECT_EQ carries on after a failure, so one call
// reports all the fields that differ. Texts must match exactly, blanks included. List and packer
// slots are compared by position: lists written to slots 0, 3 and 7 that come back in 0, 1 and 2
// count as different. A field added to Config needs its own line here, or its loss passes
// unnoticed.
inline void expectSameSettings(const settings::Config& a, const settings::Config& b) {
    EXPECT_EQ(a.sysopName, b.sysopName);
    EXPECT_EQ(a.ownAddress, b.ownAddress);
    EXPECT_EQ(a.netmailPath, b.netmailPath);
    EXPECT_EQ(a.systemPath, b.systemPath);
    EXPECT_EQ(a.userlistPath, b.userlistPath);
    EXPECT_EQ(a.baudRate, b.baudRate);
    EXPECT_EQ(a.statusFlags, b.statusFlags);
    EXPECT_EQ(a.rescanEnabled, b.rescanEnabled);
    EXPECT_EQ(a.thanksEnabled, b.thanksEnabled);
    EXPECT_EQ(a.userlistStamp, b.userlistStamp);
    EXPECT_EQ(a.reservedBytes, b.reservedBytes);
    // The failed expression reads the same for each n, so the streamed slot number is what tells
    // the slots apart.
    for (int n = 0; n < settings::kFilelistSlots; ++n) {
        EXPECT_EQ(a.filelists[n].path, b.filelists[n].path) << "slot " << n;
        EXPECT_EQ(a.filelists[n].alias, b.filelists[n].alias) << "slot " << n;
    }
    for (int n = 0; n < settings::kPackerSlots; ++n) {
        EXPECT_EQ(a.packers[n].command, b.packers[n].command) << "packer " << n;
    }
    EXPECT_EQ(a.mailerType, b.mailerType);
    EXPECT_EQ(a.swapEnabled, b.swapEnabled);
    EXPECT_EQ(a.useEms, b.useEms);
    EXPECT_EQ(a.swapPath, b.swapPath);
    EXPECT_EQ(a.rescanCommand, b.rescanCommand);
    EXPECT_EQ(a.outboundPath, b.outboundPath);
}

}  // namespace settings_test
