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
#include "settings/config.h"
#include "ui/keys.h"

namespace {

using varo_test::RequestTest;
namespace key = ui::key;
namespace fs = std::filesystem;

constexpr int kTagSendMsg = app::tagNumber(app::MenuTag::SendMsg);
constexpr int kTagEditBuffer = app::tagNumber(app::MenuTag::EditBuffer);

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
        settings::config().ownAddress = "2:240/5";
        request::RequestBuffer& b = request::requestBuffer();
        b.targetAddress = "2:240/17";
        b.targetSysop = "Ann Sample";
    }
    static void hold(const std::vector<std::string>& entries, int64_t bytes = 0) {
        for (const std::string& e : entries) request::appendRequestEntry(e, 0);
        request::requestBuffer().totalBytes = bytes;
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

    request::DialogOutcome outcome = request::DialogOutcome::Neither;
};

TEST_F(GenerateDialogTest, ShowsCountBytesAndTime) {
    settings::config().baudRate = 2400;
    hold({"A.ZIP", "B.ZIP"}, 1'000'000);
    request::requestBuffer().listTitle = "[ Filelist: FILES.TXT ]";
    EXPECT_TRUE(runsOutOfKeys(request::generateRequestDialog));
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
    request::requestBuffer().filesText = "FILES";
    EXPECT_TRUE(runsOutOfKeys(request::generateRequestDialog));
    EXPECT_EQ(inside(1, 0, 30), " Files: Unable to count files!");
    EXPECT_EQ(inside(3, 0, 32), " Bytes: Don't know - be careful!");
}

TEST_F(GenerateDialogTest, EditBufferShowsTheFormThoughTheTargetIsComplete) {
    hold({"A.ZIP"});
    keys.pushKey(key::kEnter);  // chooses the menu item
    EXPECT_TRUE(
        runsOutOfKeys([] { runAsMenuItem(kTagEditBuffer, request::generateRequestDialog); }));
    EXPECT_TRUE(ui::cursorVisible());
    EXPECT_EQ(ui::cursorRow(), 12);
    EXPECT_EQ(insideAttr(5, 15), 0x21) << "the address field is being edited";
}

TEST_F(GenerateDialogTest, DecliningKeepsNamesAndTarget) {
    hold({"A.ZIP", "B.ZIP"});
    keys.type("nn");
    EXPECT_EQ(request::generateRequestDialog(), request::DialogOutcome::Declined);
    EXPECT_TRUE(request::requestDeclined());
    EXPECT_EQ(request::requestBuffer().count(), 2);
    EXPECT_EQ(request::requestBuffer().targetAddress, "2:240/17");
    EXPECT_TRUE(messages().empty());
}

TEST_F(GenerateDialogTest, NoSysopNoMessage) {
    hold({"A.ZIP"});
    request::requestBuffer().targetSysop.clear();
    keys.pushKeys({key::kEnter, key::kEnter});
    EXPECT_EQ(request::generateRequestDialog(), request::DialogOutcome::Neither);
    EXPECT_FALSE(request::requestDeclined());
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
    EXPECT_EQ(request::generateRequestDialog(), request::DialogOutcome::Generated);
    EXPECT_EQ(messages(), std::vector<std::string>{"2.msg"});
    EXPECT_EQ(subjectOf("2.msg"), "NEWFILES NODELIST");
}

TEST_F(GenerateDialogTest, FortyNamesMakeEightMessagesAndOneRescan) {
    settings::Config& c = settings::config();
    c.mailerType = "Binkley";
    c.rescanCommand = "echo run >> '" + dir.file("runs") + "'";
    hold(varo_test::numberedNames(40, 12));
    keys.type("ny ");
    EXPECT_EQ(request::generateRequestDialog(), request::DialogOutcome::Generated);
    EXPECT_EQ(messages().size(), 8u);
    EXPECT_EQ(messages().front(), "2.msg");
    EXPECT_EQ(messages().back(), "9.msg");
    EXPECT_EQ(subjectOf("2.msg"),
              "N0XXXXXXXXXX N1XXXXXXXXXX N2XXXXXXXXXX N3XXXXXXXXXX N4XXXXXXXXXX");
    EXPECT_EQ(dir.read("runs"), "run\n");
    EXPECT_EQ(request::requestBuffer().count(), 0);
    EXPECT_TRUE(request::requestBuffer().filesText.empty());
}

TEST_F(GenerateDialogTest, SuccessLineThenClearedBuffer) {
    hold({"A.ZIP"});
    keys.type("ny");
    EXPECT_TRUE(runsOutOfKeys(request::generateRequestDialog));
    EXPECT_EQ(inside(8, 1, 34), " Request(s) succesfully generated!");
    EXPECT_NE(screenText().find("Requestbuffer cleared!"), std::string::npos);
}

TEST_F(GenerateDialogTest, AFailedBatchKeepsWhatWasNotWrittenAndStillRescans) {
    settings::Config& c = settings::config();
    c.mailerType = "Binkley";
    c.rescanCommand = "echo run >> '" + dir.file("runs") + "'";
    const std::vector<std::string> names = varo_test::numberedNames(10, 12);
    hold(names);
    // The second message's temporary file cannot be made.
    platform::planFault({.op = platform::FileOp::Create, .nth = 2, .error = EEXIST});
    keys.recordScreens(true);
    keys.type("ny  ");  // the last keys close the error box and the count
    EXPECT_EQ(request::generateRequestDialog(), request::DialogOutcome::Neither);
    EXPECT_EQ(keys.pendingKeys(), 0u) << "no \"Requestbuffer cleared!\" box follows";
    EXPECT_TRUE(keys.sawText("1 of 2 request messages were written."));
    EXPECT_EQ(messages(), std::vector<std::string>{"2.msg"}) << "the first message stays";
    // Five names of twelve characters fill a subject: the other five stay.
    EXPECT_EQ(request::requestBuffer().entries,
              std::vector<std::string>(names.begin() + 5, names.end()));
    EXPECT_EQ(request::requestBuffer().targetSysop, "Ann Sample");
    EXPECT_EQ(dir.read("runs"), "run\n") << "the mailer hears of the message written";
}

TEST_F(GenerateDialogTest, SendMsgAsksForFilesAndSendsThemWithoutPassword) {
    request::requestBuffer().requestPassword = " !PW";
    keys.pushKey(key::kEnter);  // the menu item
    keys.type("files nodelist");
    keys.pushKey(key::kEnter);
    keys.type("ny ");
    keys.pushKey(key::kEsc);  // leaves the menu
    runAsMenuItem(kTagSendMsg, request::generateRequestDialog);
    EXPECT_EQ(platform::beepCount(), 1);
    EXPECT_EQ(messages(), std::vector<std::string>{"2.msg"});
    EXPECT_EQ(subjectOf("2.msg"), "FILES NODELIST");
}

TEST_F(GenerateDialogTest, SendMsgWithAnEmptyAnswerDoesNothingMore) {
    keys.pushKeys({key::kEnter, key::kEnter, key::kEsc});
    runAsMenuItem(kTagSendMsg, request::generateRequestDialog);
    EXPECT_EQ(keys.pendingKeys(), 0u);
    EXPECT_TRUE(messages().empty());
}

TEST_F(GenerateDialogTest, NothingHeldOutsideSendMsgDoesNothing) {
    EXPECT_EQ(request::generateRequestDialog(), request::DialogOutcome::Neither);
    EXPECT_EQ(platform::beepCount(), 0);
}

}  // namespace
