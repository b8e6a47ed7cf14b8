// The request road through the real menu, as an operator walks it: Request >
// Magic, NODELIST, the target, the questions, and the message on disk.
#include <gtest/gtest.h>

#include <cstdlib>

#include "app/main_menu.h"
#include "app/quit.h"
#include "app/startup.h"
#include "core_fixture.h"
#include "message_bytes.h"
#include "netmail/request_writer.h"
#include "netmail/thanks_rescan.h"
#include "platform/clock.h"
#include "platform/files.h"
#include "request/request_buffer.h"
#include "settings/config.h"
#include "settings/settings_file.h"
#include "ui/keys.h"

namespace {

using namespace ui::key;

// Thrown by the run's quit handler, so that a quit unwinds out of startVaro into the test instead
// of ending the test process.
struct QuitCalled {};

class RequestRoadTest : public varo_test::CoreTest {
protected:
    void SetUp() override {
        CoreTest::SetUp();
        // The zone must be fixed as well as the clock: the MSGID counts seconds since 1970 in UTC,
        // and 09:05:07 gives the expected 6b13d3c3 only while local time is UTC.
        setenv("TZ", "UTC", 1);
        tzset();
        platform::setFixedClock(kWritten);
        settings::Config& c = config();
        c.sysopName = "Demo Operator";
        c.ownAddress = "2:240/5.3";
        c.netmailPath = dir.path();
        c.baudRate = 9600;
        // The start reads its settings from the file that VARO_SYS names, so the config has to be
        // on disk before startVaro runs.
        ASSERT_TRUE(platform::replaceFile(dir.file("VARO.SYS"), settings::encodeSettings(c)));
        dir.write("VARO.MSG", "Hello %TOfirstNAME%!\r\n");
        setenv("VARO_SYS", dir.file("VARO.SYS").c_str(), 1);
        run.quitHandler = [] { throw QuitCalled{}; };
        keys.recordScreens(true);
    }
    void TearDown() override {
        unsetenv("VARO_SYS");
        platform::setFixedClock(std::nullopt);
        unsetenv("TZ");
        tzset();
        CoreTest::TearDown();
    }
    // From the splash to the Generate Request form with NODELIST picked.
    void pickNodelist() { keys.pushKeys({' ', 'r', 'm', kDown, kDown, kDown, kDown, kEnter}); }

    static constexpr platform::ClockTime kWritten{2026, 12, 5, 9, 5, 7, 15};
    varo_test::TempDir dir;
};

// The netmail directory holds no message yet, and the first one written there is 2.msg. The whole
// file is compared, header and text.
TEST_F(RequestRoadTest, MagicNameBecomesMessageTwo) {
    pickNodelist();
    keys.type("2:240/17");
    keys.pushKey(kTab);
    keys.type("Joe Sysop");
    keys.pushKeys({kEnter, kEnter, kEnter});  // form, no review, generate
    keys.pushKeys({'x', kEsc, kEsc});         // the cleared box, pull-down, bar
    EXPECT_THROW(app::startVaro(run), QuitCalled);
    EXPECT_TRUE(keys.sawText("Requestbuffer cleared!"));
    EXPECT_TRUE(keys.sawText(" Request(s) succesfully generated!"));

    varo_test::MessageHeader h;
    h.text(0, "Demo Operator");
    h.text(36, "Joe Sysop");
    h.text(72, "NODELIST");
    h.text(144, "05 Dec 26  09:05:07");
    // Destination node 17 and origin node 5, with net 240 on both sides below. The own address's
    // point 3 is not in these words; it travels in the FMPT line.
    h.word(166, 17);
    h.word(168, 5);
    h.word(172, 240);
    h.word(174, 240);
    // Packed date: 46 * 512 + 12 * 32 + 5 = 23941. The time below counts seconds in twos, so
    // second 7 is stored as 3.
    h.word(176, (2026 - 1980) * 512 + 12 * 32 + 5);
    h.word(178, 9 * 2048 + 5 * 32 + 7 / 2);
    h.word(186, 0x0983);
    // 9:05:07 UTC on 5 December 2026 is 0x6b13d3c3 seconds after 1970.
    EXPECT_EQ(dir.read("2.msg"), h.bytes + varo_test::kludge("FMPT 3") +
                                     varo_test::kludge("MSGID: 2:240/5.3 6b13d3c3") +
                                     varo_test::kludge("Sucking done by VARO 1.40+") +
                                     "Hello Joe!\r\n\r\n");
    EXPECT_EQ(run.buffer.count(), 0);
}

// Only the last question is answered with no. The buffer must then still hold the entry and the
// completed address, and no message may be written.
TEST_F(RequestRoadTest, AnsweringNoKeepsTheNamesAndTarget) {
    pickNodelist();
    keys.type("17");  // completed from the own address
    keys.pushKey(kTab);
    keys.type("Joe Sysop");
    keys.pushKeys({kEnter, kEnter, 'n'});
    keys.pushKeys({kEsc, kEsc});
    EXPECT_THROW(app::startVaro(run), QuitCalled);
    const request::RequestBuffer& b = run.buffer;
    ASSERT_EQ(b.count(), 1);
    EXPECT_EQ(b.entries[0], (fido::RequestedName{"NODELIST", ""}));
    EXPECT_EQ(b.targetAddress, "2:240/17");
    EXPECT_FALSE(platform::fileExists(dir.file("2.msg")));
}

// The buffer is filled before the start and has to survive it. End, Backspace and 8 turn 2:240/17
// into 2:240/18, so the message shows whether the edited address was used.
TEST_F(RequestRoadTest, EditBufferWithACompleteTargetStillShowsTheForm) {
    request::RequestBuffer& b = run.buffer;
    b.targetAddress = "2:240/17";
    b.targetSysop = "Joe Sysop";
    request::appendRequestEntry(b, {"FILES", ""}, 0);
    // Edit > Buffer; the address field gets a changed address.
    keys.pushKeys({' ', 'e', 'b', kEnd, kBackspace});
    keys.type("8");
    keys.pushKeys({kCtrlEnter, kEnter, kEnter, 'x', kEsc, kEsc});
    EXPECT_THROW(app::startVaro(run), QuitCalled);
    std::string message = dir.read("2.msg");
    // Stops the test before the indexing below if the message is missing or cut short. Byte 166 is
    // the low byte of the node word, enough for 18.
    ASSERT_GE(message.size(), 190u);
    EXPECT_EQ(static_cast<uint8_t>(message[166]), 18);  // destination node
}

}  // namespace
