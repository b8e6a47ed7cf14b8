#include "request/request_buffer.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "core_request_fixture.h"
#include "message_bytes.h"
#include "netmail/request_writer.h"
#include "platform/speaker.h"
#include "settings/config.h"
#include "ui/keys.h"
#include "ui/kit_state.h"

namespace {

using varo_test::RequestTest;
namespace key = ui::key;

class RequestBufferTest : public RequestTest {
protected:
    static void fill(int names) {
        for (int i = 0; i < names; ++i) request::appendRequestEntry("FILE" + std::to_string(i), 10);
    }
    static bool contains(const std::string& text) {
        return screenText().find(text) != std::string::npos;
    }
};

TEST_F(RequestBufferTest, ClearEmptiesAllButFilesTextAndPassword) {
    request::RequestBuffer& b = request::requestBuffer();
    fill(3);
    b.targetAddress = "2:240/17";
    b.targetSysop = "Ann Sample";
    b.listTitle = "[ Filelist: FILES.TXT ]";
    b.filesText = "TYPED";
    b.requestPassword = " !PW";
    EXPECT_TRUE(runsOutOfKeys(request::clearRequestBuffer));
    EXPECT_TRUE(contains("Requestbuffer cleared!"));
    EXPECT_EQ(b.count(), 0);
    EXPECT_EQ(b.totalBytes, 0);
    EXPECT_EQ(b.targetAddress, "");
    EXPECT_EQ(b.targetSysop, "");
    EXPECT_EQ(b.listTitle, "");
    EXPECT_EQ(b.filesText, "TYPED");
    EXPECT_EQ(b.requestPassword, " !PW");

    keys.pushKey(' ');
    request::clearRequestBuffer();  // an empty buffer still says so, and waits
    EXPECT_EQ(keys.pendingKeys(), 0u);
}

TEST_F(RequestBufferTest, AddAppendsTrimmedNameAndSize) {
    EXPECT_TRUE(request::addRequestEntry(" PKZ204G.EXE ", 200, "Generate request first!"));
    EXPECT_TRUE(request::addRequestEntry("NODELIST", 0, "Generate request first!"));
    EXPECT_EQ(request::requestBuffer().entries,
              (std::vector<std::string>{"PKZ204G.EXE", "NODELIST"}));
    EXPECT_EQ(request::requestBuffer().totalBytes, 200);
    EXPECT_EQ(platform::beepCount(), 0);
}

TEST_F(RequestBufferTest, FortyFirstNameIsRefused) {
    fill(40);
    EXPECT_TRUE(
        runsOutOfKeys([] { request::addRequestEntry("ONEMORE", 5, "Generate request first!"); }));
    EXPECT_TRUE(contains("Too many files requested!"));
    EXPECT_TRUE(contains("Generate request first!"));
    EXPECT_TRUE(contains("[ ERROR ]"));
    keys.pushKey(' ');
    EXPECT_FALSE(request::addRequestEntry("ONEMORE", 5, "Generate request first!"));
    EXPECT_EQ(request::requestBuffer().count(), 40);
    EXPECT_EQ(request::requestBuffer().totalBytes, 400);
}

TEST_F(RequestBufferTest, VaroInAnyCaseIsCheeredBeforeItIsAdded) {
    EXPECT_TRUE(runsOutOfKeys([] { request::addRequestEntry("myvaro.zip", 1, "x"); }));
    EXPECT_TRUE(contains("Yeah! - Get the VARO"));
    EXPECT_EQ(request::requestBuffer().count(), 0);
    EXPECT_EQ(keys.bells(), 1) << "the rising sweep is one bell";
    keys.pushKey(' ');
    EXPECT_TRUE(request::addRequestEntry("VaRo", 0, "x"));
    EXPECT_EQ(request::requestBuffer().entries, std::vector<std::string>{"VaRo"});
}

TEST_F(RequestBufferTest, MagicNodelistEndsAsAMessage) {
    keys.pushKeys({key::kDown, key::kDown, key::kDown, key::kDown, key::kEnter});
    keys.type("2:240/17");
    keys.pushKey(key::kEnter);
    keys.type("Ann Sample");
    keys.pushKey(key::kEnter);
    keys.type("ny");
    EXPECT_TRUE(runsOutOfKeys(request::pickMagicName));
    EXPECT_TRUE(contains("Requestbuffer cleared!"));
    EXPECT_TRUE(contains(" Request(s) succesfully generated!"));

    varo_test::MessageHeader h;
    h.text(0, "Point Operator");
    h.text(36, "Ann Sample");
    h.text(72, "NODELIST");
    h.text(144, "05 Mar 91  09:05:07");
    h.word(166, 17);
    h.word(168, 5);
    h.word(172, 240);
    h.word(174, 240);
    h.word(176, (1991 - 1980) * 512 + 3 * 32 + 5);
    h.word(178, 9 * 2048 + 5 * 32 + 7 / 2);
    h.word(186, 0x0983);
    EXPECT_EQ(dir.read("netmail/2.msg"), h.bytes + varo_test::kludge("FMPT 3") +
                                             varo_test::kludge("MSGID: 2:240/5.3 27d35f43") +
                                             varo_test::kludge("Sucking done by VARO 1.40+") +
                                             "\r\n");
    EXPECT_EQ(request::requestBuffer().count(), 0);
}

TEST_F(RequestBufferTest, MagicEscapeStillOpensTheDialog) {
    request::RequestBuffer& b = request::requestBuffer();
    fill(1);
    b.targetAddress = "2:240/17";
    b.targetSysop = "Ann Sample";
    keys.pushKey(key::kEsc);
    EXPECT_TRUE(runsOutOfKeys(request::pickMagicName));
    EXPECT_TRUE(contains("[ Generate Request ]"));
    EXPECT_EQ(b.count(), 1);
}

TEST_F(RequestBufferTest, MagicWithAFullBufferShowsTheErrorThenTheDialog) {
    fill(40);
    request::requestBuffer().targetAddress = "2:240/17";
    request::requestBuffer().targetSysop = "Ann Sample";
    keys.pushKeys({key::kEnter, ' '});
    EXPECT_TRUE(runsOutOfKeys(request::pickMagicName));
    EXPECT_EQ(textAt(8, 15, 10), " Files: 40");
    EXPECT_EQ(request::requestBuffer().count(), 40);
    EXPECT_EQ(platform::beepCount(), 1) << "the error box beeped";
}

TEST_F(RequestBufferTest, GetFromRefusesABadAddressAndCompletesAGoodOne) {
    settings::config().ownAddress = "2:240/5";
    keys.type("1-2");
    keys.pushKeys({key::kEnter, ' ', key::kBackspace, key::kBackspace, key::kBackspace});
    keys.type(" 17 ");
    keys.pushKey(key::kEnter);
    keys.type("Ann Sample");
    keys.pushKey(key::kEnter);
    request::enterRequestTarget();
    EXPECT_EQ(request::requestBuffer().targetAddress, "2:240/17");
    EXPECT_EQ(request::requestBuffer().targetSysop, "Ann Sample");
    EXPECT_EQ(keys.pendingKeys(), 0u);
}

TEST_F(RequestBufferTest, GetFromRefusesATargetLeftWithoutNetOrNode) {
    settings::config().ownAddress = "2:240/5";
    for (const char* typed : {"", ":17", ".7", "2:240/"}) {
        request::resetRequestBuffer();
        keys.type(typed);
        keys.pushKey(key::kEnter);
        keys.type("Ann Sample");
        keys.pushKey(key::kEnter);
        EXPECT_TRUE(runsOutOfKeys(request::enterRequestTarget)) << typed;
        EXPECT_TRUE(contains("Invalid Adress!")) << typed;
        ui::resetKit(keys);
    }
    // Node 0 typed as such is an address like any other.
    request::resetRequestBuffer();
    keys.type("240/0");
    keys.pushKeys({key::kEnter, key::kEnter});
    request::requestBuffer().targetSysop = "Ann Sample";
    request::enterRequestTarget();
    EXPECT_EQ(request::requestBuffer().targetAddress, "2:240/0");
}

TEST_F(RequestBufferTest, GetFromShowsItsWindow) {
    request::requestBuffer().targetAddress = "2:240/17";
    EXPECT_TRUE(runsOutOfKeys(request::enterRequestTarget));
    EXPECT_EQ(textAt(10, 43, 17), "[ Request from: ]");
    EXPECT_EQ(textAt(12, 9, 12), " Address   :");
    EXPECT_EQ(textAt(13, 9, 12), " Sysop Name:");
    EXPECT_EQ(textAt(12, 22, 8), "2:240/17");
}

TEST_F(RequestBufferTest, GetFromEscapeKeepsTheOldTarget) {
    request::requestBuffer().targetAddress = "17";
    keys.type("99");
    keys.pushKey(key::kEsc);
    request::enterRequestTarget();
    EXPECT_EQ(request::requestBuffer().targetAddress, "17") << "no completion after Esc";
}

}  // namespace
