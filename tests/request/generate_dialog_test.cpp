#include "request/generate_dialog.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "app/menu_tags.h"
#include "core_request_fixture.h"
#include "netmail/thanks_rescan.h"
#include "numbered_names.h"
#include "platform/faults.h"
#include "platform/speaker.h"
#include "request/request_buffer.h"
#include "request/target_entry.h"
#include "settings/config.h"
#include "ui/keys.h"
#include "ui/kit_state.h"
#include "ui/palette.h"

namespace {

using varo_test::RequestTest;
namespace key = ui::key;
namespace fs = std::filesystem;
using request::DialogEntry;
using request::DialogOutcome;
using Names = std::vector<fido::RequestedName>;

TEST(TransferTime, ShowsMinutesAndSeconds) {
    const struct {
        int64_t bytes;
        int baud;
        const char* text;
    } cases[] = {
        {1'000'000, 2400, " 55.33 min"},
        {50'000'000, 2400, " 2777.46 min"},
        {1200, 9600, " 0.01 min"},
        {3'000'000'000, 14400, " 27777.46 min"},  // past the 32-bit product
        {1'000'000, 0, " unknown speed"},
        {1'000'000, -27136, " unknown speed"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(request::transferTimeText(c.bytes, c.baud), c.text) << c.bytes << " " << c.baud;
    }
    EXPECT_EQ(request::estimateTransferTime(1'000'000, 2400), 3333);
    EXPECT_EQ(request::estimateTransferTime(1'000'000, 0), std::nullopt);
}

class GenerateDialogTest : public RequestTest {
protected:
    void SetUp() override {
        RequestTest::SetUp();
        config().ownAddress = "2:240/5";
        b.targetAddress = "2:240/17";
        b.targetSysop = "Ann Sample";
    }
    void hold(const std::vector<std::string>& names, int64_t bytes = 0) {
        for (const std::string& name : names) request::appendRequestEntry(b, {name, ""}, 0);
        b.totalBytes = bytes;
    }
    DialogOutcome dialog(DialogEntry entry = DialogEntry::Other) {
        request::RequestRoad r = road();
        return request::generateRequestDialog(r, entry);
    }
    // The dialog until it waits for a key no test gave.
    bool dialogWaits(DialogEntry entry = DialogEntry::Other) {
        return runsOutOfKeys([this, entry] { dialog(entry); });
    }
    // The dialog as the function of its menu item.
    void dialogAsMenuItem(app::MenuTag tag, DialogEntry entry) {
        runAsMenuItem(app::tagNumber(tag), [this, entry] { dialog(entry); });
    }
    std::vector<std::string> messages() const {
        std::vector<std::string> found;
        for (const auto& e : fs::directory_iterator(netmail)) {
            if (e.path().extension() == ".msg") found.push_back(e.path().filename());
        }
        std::sort(found.begin(), found.end(), [](const std::string& a, const std::string& b) {
            return std::stoi(a) < std::stoi(b);
        });
        return found;
    }
    std::string subjectOf(const std::string& name) const {
        const std::string bytes = dir.read("netmail/" + name);
        return bytes.substr(72, bytes.find('\0', 72) - 72);
    }
    // Screen cells of the dialog's inside (rows 7-15, columns 15-63).
    static std::string inside(int row, int col, int length) {
        return textAt(7 + row, 15 + col, length);
    }
    static uint8_t insideAttr(int row, int col) { return attrAt(7 + row, 15 + col); }
    static bool onScreen(const std::string& text) {
        return screenText().find(text) != std::string::npos;
    }

    request::RequestBuffer& b = run.buffer;
};

TEST_F(GenerateDialogTest, ShowsCountBytesAndTime) {
    config().baudRate = 2400;
    hold({"A.ZIP", "B.ZIP"}, 1'000'000);
    b.listTitle = "[ Filelist: FILES.TXT ]";
    EXPECT_TRUE(dialogWaits());
    EXPECT_EQ(textAt(6, 44, 20), "[ Generate Request ]");
    EXPECT_EQ(textAt(16, 16, 23), "[ Filelist: FILES.TXT ]");
    EXPECT_EQ(inside(1, 0, 9), " Files: 2");
    EXPECT_EQ(insideAttr(1, 8), 0x03);
    EXPECT_EQ(inside(3, 0, 43), " Bytes: 1000000    Time at 2400:  55.33 min");
    EXPECT_EQ(insideAttr(3, 8), 0x03);
    EXPECT_EQ(inside(5, 0, 24), " From Address:  2:240/17");
    EXPECT_EQ(inside(6, 0, 26), " Sysop's Name:  Ann Sample");
    EXPECT_EQ(inside(8, 1, 28), "Edit / review files - [y,N] ");
}

TEST_F(GenerateDialogTest, UnknownSizesAndCounts) {
    b.typed = {{"FILES", ""}};
    EXPECT_TRUE(dialogWaits());
    EXPECT_EQ(inside(1, 0, 30), " Files: Unable to count files!");
    EXPECT_EQ(inside(3, 0, 32), " Bytes: Don't know - be careful!");
}

TEST_F(GenerateDialogTest, EditBufferShowsTheFormThoughTheTargetIsComplete) {
    hold({"A.ZIP"});
    keys.pushKey(key::kEnter);  // chooses the menu item
    EXPECT_TRUE(runsOutOfKeys(
        [this] { dialogAsMenuItem(app::MenuTag::EditBuffer, DialogEntry::EditBuffer); }));
    EXPECT_TRUE(ui::cursorVisible());
    EXPECT_EQ(ui::cursorRow(), 12);
    EXPECT_EQ(insideAttr(5, 15), 0x21) << "the address field is being edited";
}

TEST_F(GenerateDialogTest, DecliningKeepsNamesAndTarget) {
    hold({"A.ZIP", "B.ZIP"});
    keys.type("nn");
    EXPECT_EQ(dialog(), DialogOutcome::Declined);
    EXPECT_EQ(b.count(), 2);
    EXPECT_EQ(b.targetAddress, "2:240/17");
    EXPECT_TRUE(messages().empty());
}

TEST_F(GenerateDialogTest, NoSysopNoMessage) {
    hold({"A.ZIP"});
    b.targetSysop.clear();
    keys.pushKeys({key::kEnter, key::kEnter});
    EXPECT_EQ(dialog(), DialogOutcome::Neither);
    EXPECT_EQ(keys.pendingKeys(), 0u);
    EXPECT_TRUE(messages().empty());
}

TEST_F(GenerateDialogTest, ReviewEditsNamesInPlace) {
    hold({"FILES", "NODELIST", "ABOUT"});
    keys.type("y");
    for (int i = 0; i < 5; ++i) keys.pushKey(key::kBackspace);
    keys.type("newfiles");
    keys.pushKey(key::kTab);
    keys.pushKey(key::kTab);
    for (int i = 0; i < 5; ++i) keys.pushKey(key::kBackspace);  // ABOUT goes
    keys.pushKey(key::kF10);
    keys.type("y ");
    EXPECT_EQ(dialog(), DialogOutcome::Generated);
    EXPECT_EQ(messages(), std::vector<std::string>{"2.msg"});
    EXPECT_EQ(subjectOf("2.msg"), "NEWFILES NODELIST");
}

// The review shows each name's own password beside it; the one edited in
// place keeps it.
TEST_F(GenerateDialogTest, ReviewShowsThePasswordBesideItsName) {
    request::appendRequestEntry(b, {"NODELIST", "PW"}, 0);
    request::appendRequestEntry(b, {"FILES", ""}, 0);
    keys.type("y");
    EXPECT_TRUE(dialogWaits());
    EXPECT_EQ(textAt(1, 1, 16), "NODELIST     !PW");
    EXPECT_EQ(textAt(2, 1, 16), "FILES           ");
    EXPECT_EQ(attrAt(1, 13), ui::kDialogFrame.textAttr) << "not part of the edit field";

    ui::resetKit(keys);
    keys.type("y");
    keys.pushKey(key::kEnd);
    keys.type(".Z");
    keys.pushKey(key::kF10);
    keys.type("y ");
    EXPECT_EQ(dialog(), DialogOutcome::Generated);
    EXPECT_EQ(subjectOf("2.msg"), "NODELIST.Z !PW FILES");
}

TEST_F(GenerateDialogTest, FortyNamesMakeEightMessagesAndOneRescan) {
    config().mailerType = "Binkley";
    config().rescanCommand = "echo run >> '" + dir.file("runs") + "'";
    hold(varo_test::numberedNames(40, 12));
    keys.type("ny ");
    EXPECT_EQ(dialog(), DialogOutcome::Generated);
    EXPECT_EQ(messages().size(), 8u);
    EXPECT_EQ(messages().front(), "2.msg");
    EXPECT_EQ(messages().back(), "9.msg");
    EXPECT_EQ(subjectOf("2.msg"),
              "N0XXXXXXXXXX N1XXXXXXXXXX N2XXXXXXXXXX N3XXXXXXXXXX N4XXXXXXXXXX");
    EXPECT_EQ(dir.read("runs"), "run\n");
    EXPECT_TRUE(b.empty());
}

// No request goes out from an address that is not whole (zone 0 included)
// or without the operator's name: the box, and the buffer stays.
TEST_F(GenerateDialogTest, AnIncompleteSenderShowsTheBoxAndWritesNothing) {
    const struct {
        const char* own;
        const char* sysop;
    } cases[] = {{"240/5", "Point Operator"},
                 {"0:240/5", "Point Operator"},
                 {"", "Point Operator"},
                 {"2:240/5", "  "}};
    hold({"A.ZIP"});
    for (const auto& c : cases) {
        SCOPED_TRACE(c.own);
        ui::resetKit(keys);
        config().ownAddress = c.own;
        config().sysopName = c.sysop;
        keys.type("ny");
        EXPECT_TRUE(dialogWaits());
        EXPECT_TRUE(onScreen("Cannot generate request file!!"));
        EXPECT_TRUE(onScreen("Check your request parameters!"));
        EXPECT_TRUE(messages().empty());
        EXPECT_EQ(b.entries, (Names{{"A.ZIP", ""}}));
    }
}

TEST_F(GenerateDialogTest, SuccessLineThenClearedBuffer) {
    hold({"A.ZIP"});
    keys.type("ny");
    EXPECT_TRUE(dialogWaits());
    EXPECT_EQ(inside(8, 1, 34), " Request(s) succesfully generated!");
    EXPECT_TRUE(onScreen("Requestbuffer cleared!"));
}

// Each message's number on the progress row, the name in red: here the
// rename of the finished message fails, so the row stays under the box.
TEST_F(GenerateDialogTest, TheProgressRowNamesTheMessageBeingWritten) {
    hold({"A.ZIP"});
    keys.type("ny");
    platform::planFault({.op = platform::FileOp::Rename});
    EXPECT_TRUE(dialogWaits());
    EXPECT_TRUE(onScreen("Could not write msg!"));
    EXPECT_EQ(inside(8, 1, 24), " Writing message: 2.msg ");
    EXPECT_EQ(insideAttr(8, 2), 0x07);
    EXPECT_EQ(insideAttr(8, 19), 0x04);
    EXPECT_TRUE(messages().empty());
}

TEST_F(GenerateDialogTest, AFailedBatchKeepsWhatWasNotWrittenAndStillRescans) {
    config().mailerType = "Binkley";
    config().rescanCommand = "echo run >> '" + dir.file("runs") + "'";
    const std::vector<std::string> names = varo_test::numberedNames(10, 12);
    hold(names);
    // The second message's temporary file cannot be made.
    platform::planFault({.op = platform::FileOp::Create, .nth = 2, .error = EEXIST});
    keys.recordScreens(true);
    keys.type("ny  ");  // the last keys close the error box and the count
    EXPECT_EQ(dialog(), DialogOutcome::Neither);
    EXPECT_EQ(keys.pendingKeys(), 0u) << "no \"Requestbuffer cleared!\" box follows";
    EXPECT_TRUE(keys.sawText("1 of 2 request messages were written."));
    EXPECT_EQ(messages(), std::vector<std::string>{"2.msg"}) << "the first message stays";
    // Five names of twelve characters fill a subject: the other five stay.
    Names rest;
    for (auto name = names.begin() + 5; name != names.end(); ++name) rest.push_back({*name, ""});
    EXPECT_EQ(b.entries, rest);
    EXPECT_EQ(b.targetSysop, "Ann Sample");
    EXPECT_EQ(dir.read("runs"), "run\n") << "the mailer hears of the message written";
}

// A rescan command that says it failed is told, with the command, instead
// of the request passing for seen by the mailer.
TEST_F(GenerateDialogTest, AFailingRescanCommandShowsItsExitStatus) {
    const struct {
        const char* command;
        const char* line1;
    } cases[] = {
        {"false", "Rescan command ended with exit status 1!"},
        {"exit 3", "Rescan command ended with exit status 3!"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.command);
        ui::resetKit(keys);
        const int suspends = keys.suspends();
        config().mailerType = "Binkley";
        config().rescanEnabled = 1;
        config().rescanCommand = c.command;
        hold({"A.ZIP"});
        b.targetAddress = "2:240/17";
        b.targetSysop = "Ann Sample";
        keys.type("ny");
        EXPECT_TRUE(dialogWaits());
        EXPECT_TRUE(onScreen("[ ERROR ]"));
        EXPECT_TRUE(onScreen(c.line1));
        EXPECT_TRUE(onScreen(c.command));
        EXPECT_FALSE(onScreen("Requestbuffer cleared!")) << "the error box comes first";
        EXPECT_EQ(keys.suspends(), suspends + 1) << "run on the plain terminal";
        request::emptyRequestBuffer(b);
    }
}

TEST_F(GenerateDialogTest, SendMsgAsksForFilesAndSendsThem) {
    keys.pushKey(key::kEnter);  // the menu item
    keys.type("files nodelist !pw");
    keys.pushKey(key::kEnter);
    keys.type("ny ");
    keys.pushKey(key::kEsc);  // leaves the menu
    dialogAsMenuItem(app::MenuTag::SendMsg, DialogEntry::SendMsg);
    EXPECT_EQ(platform::beepCount(), 1);
    EXPECT_EQ(messages(), std::vector<std::string>{"2.msg"});
    EXPECT_EQ(subjectOf("2.msg"), "FILES NODELIST !PW");
    EXPECT_TRUE(b.empty());
}

TEST_F(GenerateDialogTest, SendMsgWithAnEmptyAnswerDoesNothingMore) {
    keys.pushKeys({key::kEnter, key::kEnter, key::kEsc});
    dialogAsMenuItem(app::MenuTag::SendMsg, DialogEntry::SendMsg);
    EXPECT_EQ(keys.pendingKeys(), 0u);
    EXPECT_TRUE(messages().empty());
}

TEST_F(GenerateDialogTest, NothingHeldOutsideSendMsgDoesNothing) {
    for (DialogEntry entry : {DialogEntry::Other, DialogEntry::EditBuffer}) {
        EXPECT_EQ(dialog(entry), DialogOutcome::Neither);
    }
    EXPECT_EQ(platform::beepCount(), 0);
}

// binkd: the names typed at "Files to request:" belong to that request. A
// later request to another node (here Magic FILES) carries none of them.
TEST_F(GenerateDialogTest, TypedNamesGoWithTheirOwnRequestOnly) {
    const std::string outbound = dir.file("outb");
    fs::create_directory(outbound);
    config().mailerType = "binkd";
    config().outboundPath = outbound;
    b.targetAddress = "2:240/18";
    keys.type("NODELIST.Z99 !SECRET");
    keys.pushKey(key::kEnter);
    keys.type("ny ");  // no review, put it in, "Requestbuffer cleared!"
    EXPECT_EQ(dialog(DialogEntry::SendMsg), DialogOutcome::Generated);
    EXPECT_EQ(dir.read("outb/00f00012.req"), "NODELIST.Z99 !SECRET\r\n");
    EXPECT_TRUE(b.empty());

    b.targetAddress = "2:240/17";
    b.targetSysop = "Ann Sample";
    keys.pushKeys({key::kDown, key::kEnter});  // FILES
    keys.type("ny ");
    request::RequestRoad r = road();
    request::pickMagicName(r);
    EXPECT_EQ(dir.read("outb/00f00011.req"), "FILES\r\n");
    EXPECT_EQ(dir.read("outb/00f00012.req"), "NODELIST.Z99 !SECRET\r\n");
    EXPECT_EQ(keys.pendingKeys(), 0u);
}

// Typed names the operator then declines stay out of the next request too.
TEST_F(GenerateDialogTest, DeclinedTypedNamesAreNotKept) {
    keys.type("NODELIST !SECRET");
    keys.pushKey(key::kEnter);
    keys.type("nn");
    EXPECT_EQ(dialog(DialogEntry::SendMsg), DialogOutcome::Declined);
    EXPECT_EQ(b.typed, Names{});
    EXPECT_EQ(dialog(DialogEntry::Other), DialogOutcome::Neither) << "nothing held";
}

}  // namespace
