#include "request/request_editor.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstdlib>
#include <filesystem>
#include <functional>
#include <optional>

#include "app/menu_tags.h"
#include "core_request_fixture.h"
#include "fido/file_request.h"
#include "fido/node_address.h"
#include "fido/stored_message.h"
#include "netmail/request_writer.h"
#include "platform/files.h"
#include "request/generate_dialog.h"
#include "request/request_buffer.h"
#include "settings/config.h"
#include "ui/keys.h"
#include "ui/kit_state.h"
#include "ui/palette.h"

namespace {

using varo_test::RequestTest;
namespace key = ui::key;
namespace fs = std::filesystem;
using Names = std::vector<fido::RequestedName>;
using namespace std::string_literals;

constexpr int kTagEditMessage = app::tagNumber(app::MenuTag::EditMessage);
constexpr fido::StatusFlags kFlagSent = 0x0008;

// Scripted keys with one hook: it runs once, when the script is down to a
// given number of keys, as if another program acted while the operator
// looked at the screen.
class HookedKeys : public ui::HeadlessBackend {
public:
    ui::Key readKey(int timeoutMs) override {
        if (hook && timeoutMs < 0 && pendingKeys() <= hookWhenPending) {
            std::function<void()> run = std::move(hook);
            hook = nullptr;
            run();
        }
        return HeadlessBackend::readKey(timeoutMs);
    }
    std::function<void()> hook;
    std::size_t hookWhenPending = 0;
};

class RequestEditorTest : public RequestTest {
protected:
    void SetUp() override {
        RequestTest::SetUp();
        settings::Config& c = config();
        c.sysopName = "Point Operator";
        c.ownAddress = "2:240/5";
    }

    // A request as the program writes it; returns the file name.
    std::string writeRequest(const std::string& subject, const std::string& address = "1:101/202.4",
                             const std::string& sysop = "Ann Sample") {
        const std::optional<fido::NodeAddress> target = fido::parseFullAddress(address);
        EXPECT_TRUE(target) << address;
        return storeRequest(subject, {target.value_or(fido::NodeAddress{}), sysop});
    }
    void edit() {
        request::RequestRoad r = road();
        request::editWaitingRequests(r);
    }
    bool editWaits() {
        return runsOutOfKeys([this] { edit(); });
    }

    // Any message, laid out by the encoder and then changed by `edit`.
    void writeMessage(const std::string& name, uint16_t attributes,
                      const std::function<void(std::vector<uint8_t>&)>& edit = {}) const {
        fido::RequestMessage m;
        m.fromName = "Someone Else";
        m.toName = "Point Operator";
        m.subject = "Hello";
        m.own = {2, 240, 17, 0};
        m.target = {2, 240, 5, 0};
        m.attributes = attributes;
        std::vector<uint8_t> bytes = fido::encodeRequestMessage(m);
        if (edit) edit(bytes);
        dir.write("netmail/" + name, std::string(bytes.begin(), bytes.end()));
    }

    bool exists(const std::string& name) const { return fs::exists(netmail + "/" + name); }

    fido::StoredMessage decoded(const std::string& name) const {
        const std::string bytes = dir.read("netmail/" + name);
        const auto m = fido::decodeStoredMessage({bytes.begin(), bytes.end()});
        EXPECT_TRUE(m) << name;
        return m.value_or(fido::StoredMessage{});
    }

    // Edit > Message from the menu, then Esc leaves the menu.
    void runFromMenu(std::initializer_list<ui::Key> script) {
        keys.pushKey(key::kEnter);
        keys.pushKeys(script);
        keys.pushKey(key::kEsc);
        runAsMenuItem(kTagEditMessage, [this] { edit(); });
    }

    // Enter on the first message: the load happens, the dialog stops in its
    // target form.
    void loadFirst() {
        keys.pushKey(key::kEnter);
        EXPECT_TRUE(editWaits());
    }

    request::RequestBuffer& buffer() { return run.buffer; }
};

// Accept the target form, no review, answer the generate question, close
// "Requestbuffer cleared!".
constexpr std::initializer_list<ui::Key> kGenerate = {key::kEnter, key::kF10, 'N', 'Y',
                                                      key::kSpace};

TEST_F(RequestEditorTest, LoadsTargetAndNamesBack) {
    const struct {
        const char* what;
        const char* own;
        const char* target;
        const char* subject;
        Names names;
    } cases[] = {
        {"interzone to a point: INTL and TOPT",
         "2:240/5",
         "1:101/202.4",
         "NODELIST FILES",
         {{"NODELIST", ""}, {"FILES", ""}}},
        {"own zone: from the header words", "2:240/5.3", "2:240/17", "FILES", {{"FILES", ""}}},
        {"two names, each with its password",
         "2:240/5",
         "2:240/17",
         "A.ZIP !PW B.ZIP !PW2",
         {{"A.ZIP", "PW"}, {"B.ZIP", "PW2"}}},
        {"long words are kept whole",
         "2:240/5",
         "2:240/17",
         "  VERYLONGFILENAME.ZIP   !AVERYLONGPASSWORD ",
         {{"VERYLONGFILENAME.ZIP", "AVERYLONGPASSWORD"}}},
    };
    for (const auto& c : cases) {
        fs::remove_all(netmail);
        fs::create_directory(netmail);
        config().ownAddress = c.own;
        writeRequest(c.subject, c.target);
        request::emptyRequestBuffer(buffer());
        request::appendRequestEntry(buffer(), {"OLD.ZIP", "OLDPW"}, 1000);
        buffer().listTitle = "[ Filelist: OLD ]";
        buffer().typed = {{"TYPED", ""}};
        loadFirst();
        EXPECT_EQ(buffer().targetAddress, c.target) << c.what;
        EXPECT_EQ(buffer().targetSysop, "Ann Sample") << c.what;
        EXPECT_EQ(buffer().entries, c.names) << c.what;
        EXPECT_EQ(buffer().typed, Names{}) << c.what;
        EXPECT_EQ(buffer().totalBytes, 0) << c.what;
        EXPECT_EQ(buffer().listTitle, "") << c.what;
    }
}

TEST_F(RequestEditorTest, ResendWritesTheNewMessageAndThenDeletesTheOld) {
    const std::string old = writeRequest("A.ZIP !PW B.ZIP !PW");
    runFromMenu(kGenerate);
    EXPECT_FALSE(exists(old));
    const fido::StoredMessage m = decoded("3.msg");
    EXPECT_EQ(m.subject, "A.ZIP !PW B.ZIP !PW");
    EXPECT_EQ(m.toName, "Ann Sample");
    EXPECT_EQ(fido::destinationAddress(m, 2), (fido::NodeAddress{1, 101, 202, 4}));
    EXPECT_TRUE(buffer().empty());
    EXPECT_EQ(buffer().targetAddress, "");
}

// A password stays with the name it followed, and no password of what the
// buffer held before rides along: sent again, the subject is the same.
TEST_F(RequestEditorTest, AResentSubjectKeepsEachPasswordWhereItWas) {
    writeRequest("NODELIST !PW1 NODEDIFF");
    request::appendRequestEntry(buffer(), {"OLD.ZIP", "PW0"}, 0);
    runFromMenu(kGenerate);
    EXPECT_FALSE(exists("2.msg"));
    EXPECT_EQ(decoded("3.msg").subject, "NODELIST !PW1 NODEDIFF");

    // The dialog counts two names, not the password as a third.
    writeRequest("NODELIST !PW1 NODEDIFF");
    loadFirst();
    EXPECT_EQ(textAt(8, 15, 10), " Files: 2 ");
}

TEST_F(RequestEditorTest, ListsTheWaitingRequestsWithTheirHelpLine) {
    writeRequest("NODELIST FILES NEWFILES NODEDIFF ABOUT");
    fs::rename(netmail + "/2.msg", netmail + "/7.MSG");
    writeMessage("12.msg", 0x0983, [](std::vector<uint8_t>& bytes) {
        std::fill_n(bytes.begin() + 36, 36, 'N');  // no zero byte in the name
    });
    EXPECT_TRUE(editWaits());
    // In the order of their numbers: 7.MSG, then 12.msg.
    const std::string first = "  7.MSG  RQ FROM: Ann Sample FILES: NODELIST FILES NEWFI ";
    const std::string second = " 12.MSG  RQ FROM: " + std::string(35, 'N') + " FILES: Hello ";
    EXPECT_EQ(textAt(4, 11, first.size()), first);
    EXPECT_EQ(textAt(5, 11, second.size()), second);
    EXPECT_EQ(attrAt(4, 11), ui::kAttrBar);
    EXPECT_EQ(attrAt(5, 11), ui::kDialogFrame.textAttr);
    EXPECT_EQ(textAt(3, 10, 1), "\xD5");  // the frame from row 3, column 10
    EXPECT_EQ(textAt(6, 10, 1), "\xD4");  // two lines: the bottom row is 6
    EXPECT_EQ(textAt(23, 0, 38), "ENTER-Select   DEL-Delete    ESC-Exit ");
    EXPECT_EQ(attrAt(23, 0), ui::kAttrHelpKey);
    EXPECT_EQ(attrAt(23, 5), ui::kAttrHelpText);
    EXPECT_EQ(attrAt(23, 15), ui::kAttrHelpKey);
}

TEST_F(RequestEditorTest, DelDeletesTheMessageAtOnce) {
    writeRequest("OTHER");
    fs::rename(netmail + "/" + writeRequest("FILES"), netmail + "/7.MSG");
    request::appendRequestEntry(buffer(), {"HELD.ZIP", ""}, 10);
    buffer().typed = {{"TYPED", ""}};
    keys.recordScreens(true);
    keys.pushKeys({key::kDown, key::kDel, key::kSpace});
    edit();
    EXPECT_FALSE(exists("7.MSG"));
    EXPECT_TRUE(exists("2.msg"));
    EXPECT_TRUE(keys.sawText("Requestbuffer cleared!"));
    EXPECT_TRUE(buffer().empty());
}

// Numbers are ordered as numbers, not as the bytes of their names.
TEST_F(RequestEditorTest, TheListFollowsTheMessageNumbers) {
    for (const char* name : {"10.msg", "100.msg", "2.msg"}) {
        fs::rename(netmail + "/" + writeRequest("FILES"), netmail + "/" + name + ".new");
    }
    for (const char* name : {"10.msg", "100.msg", "2.msg"}) {
        fs::rename(netmail + "/" + name + ".new", netmail + "/" + name);
    }
    EXPECT_TRUE(editWaits());
    EXPECT_EQ(textAt(4, 11, 7), "  2.MSG");
    EXPECT_EQ(textAt(5, 11, 7), " 10.MSG");
    EXPECT_EQ(textAt(6, 11, 7), "100.MSG");
}

// One the mailer marked sent no longer waits: it is not offered.
TEST_F(RequestEditorTest, ASentRequestIsNotListed) {
    writeMessage("2.msg", 0x0983 | kFlagSent);
    writeMessage("3.msg", 0x0983);
    EXPECT_TRUE(editWaits());
    EXPECT_EQ(textAt(4, 11, 7), "  3.MSG");
    EXPECT_EQ(textAt(5, 10, 1), "\xD4") << "one line only";

    ui::resetKit(keys);
    fs::remove(netmail + "/3.msg");
    keys.recordScreens(true);
    keys.pushKey(key::kSpace);
    keys.pushKey(key::kSpace);
    edit();
    EXPECT_TRUE(keys.sawText("No filerequest messages found"));
}

TEST_F(RequestEditorTest, MoreThanEighteenMessagesScrollAboveTheKeyHelp) {
    for (int i = 0; i < 25; ++i) writeRequest("FILE" + std::to_string(i));  // 2.msg to 26.msg
    keys.pushKey(key::kEnd);
    EXPECT_TRUE(editWaits());
    EXPECT_EQ(textAt(22, 10, 1), "\xD4");     // eighteen rows from row 4
    EXPECT_EQ(textAt(21, 11, 7), " 26.MSG");  // the last by number
    EXPECT_EQ(attrAt(21, 11), ui::kAttrBar);
    EXPECT_EQ(textAt(4, 11, 7), "  9.MSG");
    // Rows 23 and 24 are the key help's, untouched by the list.
    EXPECT_EQ(textAt(23, 0, 38), "ENTER-Select   DEL-Delete    ESC-Exit ");
    EXPECT_EQ(attrAt(23, 0), ui::kAttrHelpKey);
    EXPECT_EQ(textAt(24, 10, 1), " ");
    EXPECT_EQ(attrAt(24, 10), attrAt(24, 0));
}

TEST_F(RequestEditorTest, WithoutWaitingRequestsSaysSoAndClearsTheBuffer) {
    writeMessage("3.msg", 0x0181);                                  // not a file request
    writeMessage("4.msg", 0x0983, [](auto& b) { b.resize(189); });  // shorter than a header
    fs::create_directory(netmail + "/5.msg");
    ASSERT_EQ(mkfifo((netmail + "/6.msg").c_str(), 0600), 0);
    fs::create_symlink(netmail + "/5.msg", netmail + "/8.msg");
    request::appendRequestEntry(buffer(), {"HELD.ZIP", ""}, 10);
    buffer().targetSysop = "Ann Sample";
    buffer().typed = {{"TYPED", ""}};
    keys.recordScreens(true);
    keys.pushKeys({key::kSpace, key::kSpace});
    edit();
    EXPECT_TRUE(keys.sawText("No filerequest messages found"));
    EXPECT_TRUE(keys.sawText("Requestbuffer cleared!"));
    EXPECT_TRUE(buffer().empty());
    EXPECT_EQ(buffer().targetSysop, "");
    EXPECT_EQ(keys.pendingKeys(), 0u);
}

TEST_F(RequestEditorTest, EscKeepsTheMessageAndEmptiesTheBuffer) {
    writeRequest("FILES");
    request::appendRequestEntry(buffer(), {"HELD.ZIP", ""}, 10);
    buffer().typed = {{"TYPED", ""}};
    keys.pushKeys({key::kEsc, key::kSpace});
    edit();
    EXPECT_TRUE(exists("2.msg"));
    EXPECT_TRUE(buffer().empty());
}

TEST_F(RequestEditorTest, DecliningKeepsTheOldMessageAndEmptiesTheBuffer) {
    writeRequest("FILES");
    runFromMenu({key::kEnter, key::kF10, 'N', 'N', key::kSpace});
    EXPECT_TRUE(exists("2.msg"));
    EXPECT_FALSE(exists("3.msg"));
    EXPECT_TRUE(buffer().entries.empty());
    EXPECT_EQ(buffer().targetAddress, "");
}

TEST_F(RequestEditorTest, ADialogEndedWithoutSysopKeepsMessageAndNames) {
    writeMessage("2.msg", 0x0983, [](std::vector<uint8_t>& bytes) {
        std::fill_n(bytes.begin() + 36, 36, 0);  // no addressee
        std::copy_n("FILES", 5, bytes.begin() + 72);
    });
    runFromMenu({key::kEnter, key::kF10});
    EXPECT_TRUE(exists("2.msg"));
    EXPECT_EQ(buffer().entries, (Names{{"FILES", ""}}));
}

class HookedEditorTest : public RequestEditorTest {
protected:
    void SetUp() override {
        RequestEditorTest::SetUp();
        ui::initScreen(hooked);
    }
    HookedKeys hooked;
};

TEST_F(HookedEditorTest, AMessageGoneMeanwhileIsReported) {
    writeRequest("FILES");
    hooked.hook = [this] { fs::remove(netmail + "/2.msg"); };
    hooked.hookWhenPending = 3;  // while the list is shown
    hooked.recordScreens(true);
    hooked.pushKeys({key::kEnter, key::kSpace, key::kSpace});
    request::appendRequestEntry(buffer(), {"HELD.ZIP", ""}, 10);
    edit();
    EXPECT_TRUE(hooked.sawText("2.MSG is no longer there!"));
    EXPECT_TRUE(hooked.sawText("Requestbuffer cleared!"));
    EXPECT_TRUE(buffer().entries.empty());
    EXPECT_EQ(hooked.pendingKeys(), 0u);
}

TEST_F(HookedEditorTest, AMessageThatTookTheNumberMeanwhileIsNeverDeleted) {
    writeRequest("FILES");
    hooked.hook = [this] { writeMessage("2.msg", 0x0181); };  // incoming netmail
    hooked.hookWhenPending = 2;                               // while the list is shown
    hooked.recordScreens(true);
    request::appendRequestEntry(buffer(), {"HELD.ZIP", ""}, 10);
    hooked.pushKeys({key::kDel, key::kSpace});
    edit();
    EXPECT_TRUE(exists("2.msg"));
    EXPECT_FALSE(decoded("2.msg").isFileRequest());
    // What went is told; the buffer was emptied without the notice of a deletion.
    EXPECT_TRUE(hooked.sawText("2.MSG was not deleted!"));
    EXPECT_TRUE(hooked.sawText("It changed or went since it was listed"));
    EXPECT_FALSE(hooked.sawText("Requestbuffer cleared!"));
    EXPECT_EQ(hooked.pendingKeys(), 0u);
    EXPECT_TRUE(buffer().empty());

    fs::remove(netmail + "/2.msg");
    writeRequest("FILES");  // 3.msg
    hooked.hook = [this] { writeMessage("3.msg", 0x0181); };
    hooked.hookWhenPending = 4;  // while the dialog asks its questions
    // The last space closes the box that tells the old message stayed.
    hooked.pushKeys(
        {key::kEnter, key::kEnter, key::kF10, 'N', 'Y', key::kSpace, key::kSpace, key::kEsc});
    runAsMenuItem(kTagEditMessage, [this] { edit(); });
    EXPECT_TRUE(exists("3.msg"));
    EXPECT_FALSE(decoded("3.msg").isFileRequest());
    EXPECT_EQ(decoded("4.msg").subject, "FILES");
    EXPECT_TRUE(hooked.sawText("3.MSG was not deleted!"));
}

// Requests that another program wrote: CR-only lines, a zero byte after the
// text and leftovers after the zero bytes of the name fields.
TEST_F(RequestEditorTest, LoadsAMessageThatCrashmailWrote) {
    std::vector<uint8_t> stored;
    ASSERT_TRUE(platform::readFile(
        (fs::path(__FILE__).parent_path() / "fixtures/crashmail.msg").string(), stored));
    const std::string fixture(stored.begin(), stored.end());
    ASSERT_GT(fixture.size(), 190u);
    ASSERT_EQ(fixture.substr(186, 2), "\x09\x08") << "Private, Sent, FileRequest";
    // As crashmail marked it, it was sent: it no longer waits.
    dir.write("netmail/2.msg", fixture);
    keys.recordScreens(true);
    keys.pushKeys({key::kSpace, key::kSpace});
    edit();
    EXPECT_TRUE(keys.sawText("No filerequest messages found"));
    // The same bytes without the Sent bit wait, and load.
    dir.write("netmail/2.msg", fixture.substr(0, 186) + "\x01\x08" + fixture.substr(188));
    EXPECT_TRUE(editWaits());
    EXPECT_EQ(textAt(4, 11, 61), "  2.MSG  RQ FROM: Point Operator FILES: NODELIST !SECRET FIL ");
    request::emptyRequestBuffer(buffer());
    loadFirst();
    EXPECT_EQ(buffer().targetAddress, "2:240/5.3");
    EXPECT_EQ(buffer().targetSysop, "Point Operator");
    EXPECT_EQ(buffer().entries, (Names{{"NODELIST", "SECRET"}, {"FILES", ""}}));
}

bool crashmailInstalled() { return std::system("command -v crashmail >/dev/null 2>&1") == 0; }

// A type-2+ packet from 1:101/202 to the point 2:240/5.3 with one file
// request: what a tosser gets and writes into the netmail directory.
std::string requestPacket() {
    std::string p;
    const auto word = [&p](unsigned v) {
        p += static_cast<char>(v & 0xFF);
        p += static_cast<char>(v >> 8);
    };
    for (unsigned v : {202, 5, 1991, 2, 5, 9, 5, 7, 0, 2, 101, 240}) word(v);
    p += "\xFE\0"s + std::string(8, '\0');       // product, password
    for (unsigned v : {1, 2, 0}) word(v);        // zones, aux net
    p += "\0\x01\0\0"s;                          // capability check
    for (unsigned v : {1, 1, 2, 0, 3}) word(v);  // capability, zones, points
    p += std::string(4, '\0');
    for (unsigned v : {2, 202, 5, 101, 240, 0x0801, 0}) word(v);
    p += "05 Mar 91  09:05:07\0"s;
    p += "Point Operator\0Ann Sample\0NODELIST !SECRET FILES\0"s;
    p += "\x01INTL 2:240/5 1:101/202\r\x01TOPT 3\r\x01MSGID: 1:101/202 1\r\r\0"s;
    p += "\0\0"s;
    return p;
}

TEST_F(RequestEditorTest, LoadsARequestThatCrashmailTossed) {
    if (!crashmailInstalled()) GTEST_SKIP() << "crashmail is not installed";
    for (const char* sub : {"toss", "outb", "tmp", "bad"}) fs::create_directory(dir.file(sub));
    dir.write("toss/0badf00d.pkt", requestPacket());
    const std::string& t = dir.path();
    dir.write("crashmail.prefs",
              "SYSOP \"Point Operator\"\nLOGFILE \"" + t + "/crashmail.log\"\nDUPEFILE \"" + t +
                  "/dupes\" 200\nDUPEMODE IGNORE\nDEFAULTZONE 2\n"
                  "INBOUND \"" +
                  t + "/toss\"\nOUTBOUND \"" + t + "/outb\"\nTEMPDIR \"" + t +
                  "/tmp\"\nAKA 2:240/5.3\n"
                  "NETMAIL \"NETMAIL\" 2:240/5.3 MSG \"" +
                  netmail + "\"\nAREA \"BAD\" 2:240/5.3 MSG \"" + t + "/bad\"\n");
    const std::string command = "cd '" + t + "' && crashmail SETTINGS crashmail.prefs TOSSDIR '" +
                                t + "/toss' >'" + t + "/output' 2>&1";
    ASSERT_EQ(std::system(command.c_str()), 0) << dir.read("output");
    ASSERT_TRUE(exists("2.msg")) << dir.read("crashmail.log");
    // The tosser marks what it tossed in as sent: no request of ours waits.
    EXPECT_TRUE(decoded("2.msg").attributes & kFlagSent);
    keys.recordScreens(true);
    keys.pushKeys({key::kSpace, key::kSpace});
    edit();
    EXPECT_TRUE(keys.sawText("No filerequest messages found"));
    // Without that mark its bytes load as one of ours would.
    std::string bytes = dir.read("netmail/2.msg");
    bytes[186] = static_cast<char>(bytes[186] & ~kFlagSent);
    dir.write("netmail/2.msg", bytes);
    loadFirst();
    EXPECT_EQ(buffer().targetAddress, "2:240/5.3");
    EXPECT_EQ(buffer().targetSysop, "Point Operator");
    EXPECT_EQ(buffer().entries, (Names{{"NODELIST", "SECRET"}, {"FILES", ""}}));
}

}  // namespace
