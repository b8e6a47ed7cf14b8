#include "request/generate_dialog.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "core_request_fixture.h"
#include "netmail/thanks_rescan.h"
#include "platform/speaker.h"
#include "request/request_buffer.h"
#include "settings/config.h"
#include "ui/keys.h"

namespace {

using varo_test::RequestTest;
namespace key = ui::key;
namespace fs = std::filesystem;

constexpr int kTagSendMsg = 36;
constexpr int kTagEditBuffer = 41;

std::vector<std::string> names(int count, int length) {
    std::vector<std::string> result;
    for (int i = 0; i < count; ++i) {
        std::string name = "N" + std::to_string(i);
        result.push_back(name + std::string(length - name.size(), 'X'));
    }
    return result;
}

TEST(PackSubjects, FillsSubjectsBelowSeventyCharacters) {
    const struct {
        const char* what;
        std::vector<std::string> names;
        std::string password;
        std::string pending;
        std::vector<std::size_t> lengths;
    } cases[] = {
        {"three names, one subject", names(3, 12), "", "", {38}},
        {"a password: three to a subject", names(4, 12), " !ABCDEFGH", "", {68, 22}},
        {"forty names: eight messages", names(40, 12), "", "", {64, 64, 64, 64, 64, 64, 64, 64}},
        {"typed text alone, no password", {}, " !ABCDEFGH", "  FILES NODELIST ", {14}},
        {"nothing", {}, "", "", {}},
    };
    for (const auto& c : cases) {
        const std::vector<std::string> subjects =
            request::packSubjects(c.pending, c.names, c.password);
        std::vector<std::size_t> lengths;
        for (const std::string& s : subjects) lengths.push_back(s.size());
        EXPECT_EQ(lengths, c.lengths) << c.what;
    }
}

TEST(PackSubjects, KeepsOrderAndAppendsThePasswordToEveryName) {
    EXPECT_EQ(request::packSubjects("", {"A.ZIP", "B.ZIP", "C.ZIP"}, " !PW"),
              std::vector<std::string>{"A.ZIP !PW B.ZIP !PW C.ZIP !PW"});
    const std::vector<std::string> forty = names(40, 12);
    std::string joined;
    for (const std::string& s : request::packSubjects("", forty, "")) joined += s + " ";
    std::string expected;
    for (const std::string& n : forty) expected += n + " ";
    EXPECT_EQ(joined, expected);
    EXPECT_EQ(request::packSubjects("FILES", {"MORE"}, ""), std::vector<std::string>{"FILES MORE"});
}

TEST(PackSubjects, ANameThatNeverFitsStillGetsItsOwnSubject) {
    const std::string password = " !" + std::string(60, 'P');
    EXPECT_EQ(request::packSubjects("", {"A", "B"}, password),
              (std::vector<std::string>{"A" + password, "B" + password}));
}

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
    hold(names(40, 12));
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

TEST_F(GenerateDialogTest, AFailedBatchStopsAndKeepsTheBuffer) {
    settings::Config& c = settings::config();
    c.mailerType = "Binkley";
    c.rescanCommand = "echo run >> '" + dir.file("runs") + "'";
    hold(names(10, 12));
    // The second message's temporary name is taken by a directory.
    fs::create_directory(netmail + "/.varo-3.tmp");
    keys.type("ny ");  // the last key closes the error box
    EXPECT_EQ(request::generateRequestDialog(), request::DialogOutcome::Neither);
    EXPECT_EQ(keys.pendingKeys(), 0u) << "no \"Requestbuffer cleared!\" box follows";
    EXPECT_EQ(messages(), std::vector<std::string>{"2.msg"}) << "the first message stays";
    EXPECT_EQ(request::requestBuffer().count(), 10);
    EXPECT_EQ(request::requestBuffer().targetSysop, "Ann Sample");
    EXPECT_TRUE(request::requestBuffer().filesText.empty());
    EXPECT_FALSE(fs::exists(dir.file("runs"))) << "no rescan after a failed run";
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
