#include "request/request_buffer.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "core_request_fixture.h"
#include "message_bytes.h"
#include "netmail/request_writer.h"
#include "platform/speaker.h"
#include "request/target_entry.h"
#include "settings/config.h"
#include "ui/keys.h"
#include "ui/kit_state.h"

namespace {

using varo_test::RequestTest;
namespace key = ui::key;
using Names = std::vector<fido::RequestedName>;

class RequestBufferTest : public RequestTest {
protected:
    request::RequestBuffer& b = run.buffer;

    void fill(int names) {
        for (int i = 0; i < names; ++i) {
            request::appendRequestEntry(b, {"FILE" + std::to_string(i), ""}, 10);
        }
    }
    bool add(const fido::RequestedName& name, int64_t size, std::string_view line2 = "x") {
        return request::addRequestEntry(b, name, size, line2);
    }
    void pickMagic() {
        request::RequestRoad r = road();
        request::pickMagicName(r);
    }
    void enterTarget() {
        request::RequestRoad r = road();
        request::enterRequestTarget(r);
    }
    static bool contains(const std::string& text) {
        return screenText().find(text) != std::string::npos;
    }
    std::string subjectOf(const std::string& name) const {
        const std::string bytes = dir.read("netmail/" + name);
        return bytes.substr(72, bytes.find('\0', 72) - 72);
    }
};

// Nothing of a request stays for the next one: the names typed at "Files to
// request:" go with the rest.
TEST_F(RequestBufferTest, ClearEmptiesAllTypedNamesToo) {
    fill(3);
    b.typed = {{"TYPED", "PW"}};
    b.targetAddress = "2:240/17";
    b.targetSysop = "Ann Sample";
    b.listTitle = "[ Filelist: FILES.TXT ]";
    EXPECT_TRUE(runsOutOfKeys([this] { request::clearRequestBuffer(b); }));
    EXPECT_TRUE(contains("Requestbuffer cleared!"));
    EXPECT_EQ(b.count(), 0);
    EXPECT_EQ(b.typed, Names{});
    EXPECT_TRUE(b.empty());
    EXPECT_EQ(b.totalBytes, 0);
    EXPECT_EQ(b.targetAddress, "");
    EXPECT_EQ(b.targetSysop, "");
    EXPECT_EQ(b.listTitle, "");

    keys.pushKey(' ');
    request::clearRequestBuffer(b);  // an empty buffer still says so, and waits
    EXPECT_EQ(keys.pendingKeys(), 0u);
}

TEST_F(RequestBufferTest, AddAppendsTrimmedNameAndSize) {
    EXPECT_TRUE(add({" PKZ204G.EXE ", ""}, 200, "Generate request first!"));
    EXPECT_TRUE(add({"NODELIST", ""}, 0, "Generate request first!"));
    EXPECT_EQ(b.entries, (Names{{"PKZ204G.EXE", ""}, {"NODELIST", ""}}));
    EXPECT_EQ(b.totalBytes, 200);
    EXPECT_EQ(platform::beepCount(), 0);
}

// A name picked twice (in any case) would be requested twice: it is held once.
TEST_F(RequestBufferTest, TheSameNamePickedTwiceIsHeldOnce) {
    EXPECT_TRUE(add({"FILES", ""}, 100));
    EXPECT_FALSE(add({"files", ""}, 100));
    EXPECT_FALSE(request::appendRequestEntry(b, {" FILES ", "PW"}, 100));
    EXPECT_EQ(b.entries, (Names{{"FILES", ""}}));
    EXPECT_EQ(b.totalBytes, 100) << "its size counted once";
    EXPECT_EQ(platform::beepCount(), 2) << "each refusal beeps";
    EXPECT_TRUE(request::holdsName(b, "Files"));
    EXPECT_FALSE(request::holdsName(b, "FILES.ZIP"));
}

TEST_F(RequestBufferTest, FortyFirstNameIsRefused) {
    fill(40);
    EXPECT_TRUE(runsOutOfKeys([this] { add({"ONEMORE", ""}, 5, "Generate request first!"); }));
    EXPECT_TRUE(contains("Too many files requested!"));
    EXPECT_TRUE(contains("Generate request first!"));
    EXPECT_TRUE(contains("[ ERROR ]"));
    keys.pushKey(' ');
    EXPECT_FALSE(add({"ONEMORE", ""}, 5, "Generate request first!"));
    EXPECT_EQ(b.count(), 40);
    EXPECT_EQ(b.totalBytes, 400);
}

TEST_F(RequestBufferTest, VaroInAnyCaseIsCheeredBeforeItIsAdded) {
    EXPECT_TRUE(runsOutOfKeys([this] { add({"myvaro.zip", ""}, 1); }));
    EXPECT_TRUE(contains("Yeah! - Get the VARO"));
    EXPECT_EQ(b.count(), 0);
    EXPECT_EQ(keys.bells(), 1) << "the rising sweep is one bell";
    keys.pushKey(' ');
    EXPECT_TRUE(add({"VaRo", ""}, 0));
    EXPECT_EQ(b.entries, (Names{{"VaRo", ""}}));
}

TEST_F(RequestBufferTest, MagicNodelistEndsAsAMessage) {
    keys.pushKeys({key::kDown, key::kDown, key::kDown, key::kDown, key::kEnter});
    keys.type("2:240/17");
    keys.pushKey(key::kEnter);
    keys.type("Ann Sample");
    keys.pushKey(key::kEnter);
    keys.type("ny");
    EXPECT_TRUE(runsOutOfKeys([this] { pickMagic(); }));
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
    EXPECT_EQ(b.count(), 0);
}

// Each name keeps the password it was picked with, whatever is picked after
// it; a magic name carries none.
TEST_F(RequestBufferTest, EachNameKeepsItsOwnPassword) {
    add({"A.ZIP", "PW"}, 0);
    add({"B.ZIP", ""}, 0);
    add({"C.ZIP", "OTHER"}, 0);
    EXPECT_EQ(b.entries, (Names{{"A.ZIP", "PW"}, {"B.ZIP", ""}, {"C.ZIP", "OTHER"}}));
    b.targetAddress = "2:240/17";
    b.targetSysop = "Ann Sample";
    keys.pushKeys({key::kDown, key::kEnter});  // FILES
    keys.type("ny");
    EXPECT_TRUE(runsOutOfKeys([this] { pickMagic(); }));
    EXPECT_EQ(subjectOf("2.msg"), "A.ZIP !PW B.ZIP C.ZIP !OTHER FILES");
}

TEST_F(RequestBufferTest, MagicEscapeStillOpensTheDialog) {
    fill(1);
    b.targetAddress = "2:240/17";
    b.targetSysop = "Ann Sample";
    keys.pushKey(key::kEsc);
    EXPECT_TRUE(runsOutOfKeys([this] { pickMagic(); }));
    EXPECT_TRUE(contains("[ Generate Request ]"));
    EXPECT_EQ(b.count(), 1);
}

TEST_F(RequestBufferTest, MagicWithAFullBufferShowsTheErrorThenTheDialog) {
    fill(40);
    b.targetAddress = "2:240/17";
    b.targetSysop = "Ann Sample";
    keys.pushKeys({key::kEnter, ' '});
    EXPECT_TRUE(runsOutOfKeys([this] { pickMagic(); }));
    EXPECT_EQ(textAt(8, 15, 10), " Files: 40");
    EXPECT_EQ(b.count(), 40);
    EXPECT_EQ(platform::beepCount(), 1) << "the error box beeped";
}

TEST_F(RequestBufferTest, GetFromRefusesABadAddressAndCompletesAGoodOne) {
    config().ownAddress = "2:240/5";
    keys.type("1-2");
    keys.pushKeys({key::kEnter, ' ', key::kBackspace, key::kBackspace, key::kBackspace});
    keys.type(" 17 ");
    keys.pushKey(key::kEnter);
    keys.type("Ann Sample");
    keys.pushKey(key::kEnter);
    enterTarget();
    EXPECT_EQ(b.targetAddress, "2:240/17");
    EXPECT_EQ(b.targetSysop, "Ann Sample");
    EXPECT_EQ(keys.pendingKeys(), 0u);
}

TEST_F(RequestBufferTest, GetFromRefusesATargetLeftWithoutNetOrNode) {
    config().ownAddress = "2:240/5";
    for (const char* typed : {"", ":17", ".7", "2:240/"}) {
        request::emptyRequestBuffer(b);
        keys.type(typed);
        keys.pushKey(key::kEnter);
        keys.type("Ann Sample");
        keys.pushKey(key::kEnter);
        EXPECT_TRUE(runsOutOfKeys([this] { enterTarget(); })) << typed;
        EXPECT_TRUE(contains("Invalid Adress!")) << typed;
        ui::resetKit(keys);
    }
    // Node 0 typed as such is an address like any other.
    request::emptyRequestBuffer(b);
    keys.type("240/0");
    keys.pushKeys({key::kEnter, key::kEnter});
    b.targetSysop = "Ann Sample";
    enterTarget();
    EXPECT_EQ(b.targetAddress, "2:240/0");
}

TEST_F(RequestBufferTest, GetFromShowsItsWindow) {
    b.targetAddress = "2:240/17";
    EXPECT_TRUE(runsOutOfKeys([this] { enterTarget(); }));
    EXPECT_EQ(textAt(10, 43, 17), "[ Request from: ]");
    EXPECT_EQ(textAt(12, 9, 12), " Address   :");
    EXPECT_EQ(textAt(13, 9, 12), " Sysop Name:");
    EXPECT_EQ(textAt(12, 22, 8), "2:240/17");
}

TEST_F(RequestBufferTest, GetFromEscapeKeepsTheOldTarget) {
    b.targetAddress = "17";
    keys.type("99");
    keys.pushKey(key::kEsc);
    enterTarget();
    EXPECT_EQ(b.targetAddress, "17") << "no completion after Esc";
}

}  // namespace
