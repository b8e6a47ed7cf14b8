/*
 * Checks two things that go with a stored request: the thanks text at the end of the message, and
 * the notice to the mailer that there is something new to scan. The text comes from a template
 * file, whose macros are replaced and whose line ends are made uniform before it is copied in. The
 * notice takes one of two ways: a semaphore file when the mailer type is exactly Frontdoor,
 * written along with the message, or a rescan command for other mailers, run separately
 * afterwards. Tests change the fixture's settings first and then write, expand or run.
 */
#include "netmail/thanks_rescan.h"

#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>

#include "core_request_fixture.h"
#include "netmail/request_writer.h"
#include "platform/process.h"
#include "platform/text.h"
#include "settings/config.h"
#include "ui/child_run.h"

namespace {

using varo_test::RequestTest;
namespace fs = std::filesystem;

class ThanksRescanTest : public RequestTest {
protected:
    // The system directory is created here but not entered in the settings; tests that want a
    // semaphore set systemPath themselves. The own address has no point, so the thanks text shows
    // 2:240/5.
    void SetUp() override {
        RequestTest::SetUp();
        settings::Config& c = config();
        c.sysopName = "Point Operator";
        c.ownAddress = "2:240/5";
        systemDir = dir.file("system");
        fs::create_directory(systemDir);
    }
    // ASSERT macros work only in functions that return void, so a failed write is reported here
    // with EXPECT and the result is still handed back.
    netmail::WriteResult write() {
        const netmail::WriteResult result = netmail::storeRequestMessage(sender(), "FILES", target);
        EXPECT_TRUE(result.written()) << result.failure;
        return result;
    }
    // Expands the template directly, without storing a message. The file is read again on each
    // call, so a test can rewrite the template between calls.
    std::string thanks() const {
        return netmail::thanksText(dir.file("VARO.MSG"),
                                   netmail::thanksValuesFor(target, "Point Operator", {2, 240, 5, 0}));
    }
    std::string semaphore() const { return systemDir + "/fdrescan.now"; }
    // The rescan as the screens run it: on the plain terminal.
    netmail::RescanResult rescan() {
        // The caller passes in how the command is to be run. Here ui::runChild wraps the start,
        // which gives the child the plain terminal; the inner lambda may hold the command by
        // reference because it is used only during this call.
        return netmail::runRescanCommand(config(), [](const std::string& command) {
            return ui::runChild({.start = [&command] { return platform::runCommand(command); }});
        });
    }

    std::string systemDir;
    // A name of three words, so that a split at the last blank instead of the first would be
    // noticed.
    const netmail::RequestTarget target{{2, 240, 17, 0}, "Ann Lee Sample"};
};

// Everything behind the first run of blanks is the last name, without blanks at its ends: "Ann
// Sample " gives Ann and Sample. A single word leaves the last name empty.
TEST_F(ThanksRescanTest, NamesSplitAtTheFirstBlank) {
    const struct {
        const char* name;
        const char* first;
        const char* last;
    } cases[] = {{"Ann Lee Sample", "Ann", "Lee Sample"},
                 {"Ann", "Ann", ""},
                 {"Ann   Sample ", "Ann", "Sample"},
                 {"", "", ""}};
    for (const auto& c : cases) {
        std::string first, last;
        netmail::splitName(c.name, first, last);
        EXPECT_EQ(first, c.first) << c.name;
        EXPECT_EQ(last, c.last) << c.name;
    }
}

TEST_F(ThanksRescanTest, MacrosAreReplacedInAnyCaseAndNeverSearchedAgain) {
    netmail::ThanksValues v{"Ann", "Sample", "Point", "Operator", "2:240/17", "2:240/5"};
    // Two macros may stand side by side, with the closing and the opening percent sign touching. A
    // percent sign that belongs to no complete macro is kept as text, as in "100% sure" and the
    // unclosed %TONODE.
    const struct {
        const char* line;
        const char* expanded;
    } cases[] = {
        {"Hi %TOfirstNAME%, %tofirstname%! (%FROMNODE%)\r\n", "Hi Ann, Ann! (2:240/5)\r\n"},
        {"%TOlastNAME%/%FROMfirstNAME% %FROMlastNAME% at %TONODE%",
         "Sample/Point Operator at 2:240/17"},
        {"%TONODE%%TONODE%", "2:240/172:240/17"},
        {"100% sure, %TONODE", "100% sure, %TONODE"},
    };
    for (const auto& c : cases) EXPECT_EQ(netmail::expandThanksLine(c.line, v), c.expanded);

    // Text put in by one macro is not taken for another.
    netmail::ThanksValues tricky{"%FROMNODE%", "", "", "", "", "2:240/5"};
    // The first macro puts in the text %FROMNODE%, and the search goes on behind it, so that text
    // stays. Only the %FROMNODE% of the line itself becomes 2:240/5.
    EXPECT_EQ(netmail::expandThanksLine("%TOfirstNAME% %FROMNODE%", tricky), "%FROMNODE% 2:240/5");
    netmail::ThanksValues oneWord{"Ann", "", "", "", "", ""};
    // A macro with an empty value vanishes; it is not left standing as if it were unknown.
    EXPECT_EQ(netmail::expandThanksLine("[%TOlastNAME%]", oneWord), "[]");
}

TEST_F(ThanksRescanTest, TemplateLiesBesideTheSettingsFile) {
    // An ending of .sys in either case is exchanged for .MSG.
    EXPECT_EQ(netmail::thanksTemplatePath("/opt/varo/varo.SYS"), "/opt/varo/varo.MSG");
    // Only the end of the path counts, so .sys inside the directory name stays.
    EXPECT_EQ(netmail::thanksTemplatePath("/opt/v.sys.d/varo.sys"), "/opt/v.sys.d/varo.MSG");
    // Any other ending is kept and .MSG is added behind it.
    EXPECT_EQ(netmail::thanksTemplatePath("/etc/varo.conf"), "/etc/varo.conf.MSG");
}

TEST_F(ThanksRescanTest, TemplateIsCopiedExpandedIntoEveryMessage) {
    dir.write("VARO.MSG", "Dear %TOfirstNAME%,\r\nthanks from %FROMNODE%.\n");
    write();
    const std::string bytes = dir.read("netmail/2.msg");
    const std::string tail =
        "\x01Sucking done by VARO 1.40+\r\nDear Ann,\r\nthanks from 2:240/5.\r\n\r\n";
    // Only the end is compared, as what comes before it has other contents. The bare LF after the
    // second template line has become CR LF, and one more CR LF closes the message.
    EXPECT_EQ(bytes.substr(bytes.size() - tail.size()), tail);
}

TEST_F(ThanksRescanTest, TemplateNameIsFoundInAnyCase) {
    dir.write("varo.msg", "Thanks\r\n");
    // thanks() asks for VARO.MSG while the file is varo.msg, so on a file system that tells case
    // apart a plain open would fail.
    EXPECT_EQ(thanks(), "Thanks\r\n");
}

TEST_F(ThanksRescanTest, TheValuesNameBothSides) {
    const netmail::ThanksValues v =
        netmail::thanksValuesFor(target, "Point Operator", {2, 240, 5, 3});
    EXPECT_EQ(v.toFirstName, "Ann");
    EXPECT_EQ(v.toLastName, "Lee Sample");
    EXPECT_EQ(v.fromFirstName, "Point");
    EXPECT_EQ(v.fromLastName, "Operator");
    // Point 0 is the node itself and is not printed, while point 3 appears as .3 in the address
    // below.
    EXPECT_EQ(v.toNode, "2:240/17");
    EXPECT_EQ(v.fromNode, "2:240/5.3");
}

TEST_F(ThanksRescanTest, NoThanksWhenSwitchedOffOrMissing) {
    // A missing template is no error: the message is written without thanks. It takes number 2,
    // which is why the second one is read from 3.msg.
    write();
    EXPECT_EQ(thanks(), "") << "no template";
    dir.write("VARO.MSG", "Thanks\r\n");
    // The template now exists, so only the switch can keep the text out of the next message.
    config().thanksEnabled = 0;
    write();
    const std::string bytes = dir.read("netmail/3.msg");
    EXPECT_EQ(bytes.substr(bytes.size() - 4), "\r\n\r\n") << "the message has no thanks";
    EXPECT_EQ(bytes.find("Thanks"), std::string::npos);
}

TEST_F(ThanksRescanTest, EveryLineEndBecomesCrLfAndNulBytesAreLeftOut) {
    // CR, LF and CR LF each count as one line end, so CR LF is not doubled, while two LFs remain
    // two ends. A last line without an end gets none. The text is a std::string with a given
    // length because one case holds NUL bytes.
    const struct {
        std::string text;
        std::string copied;
    } cases[] = {
        {"one\ntwo\n", "one\r\ntwo\r\n"},         {"one\r\ntwo\r\n", "one\r\ntwo\r\n"},
        {"one\rtwo\r", "one\r\ntwo\r\n"},         {"one\n\ntwo", "one\r\n\r\ntwo"},
        {std::string("n\0u\0l\n", 6), "nul\r\n"},
    };
    for (const auto& c : cases) {
        dir.write("VARO.MSG", c.text);
        EXPECT_EQ(thanks(), c.copied);
    }
}

TEST_F(ThanksRescanTest, BinaryAndVeryLongTemplateLinesAreCopiedWhole) {
    // 0x1A is the old DOS end-of-file mark and must not stop the copying.
    std::string binary("\x01\xFF\x1A", 3);
    // The macro starts after 5000 characters, so a line cut into pieces on reading could split it
    // or lose the rest.
    std::string longLine = std::string(5000, 'x') + "%TOfirstNAME%" + std::string(3000, 'y');
    dir.write("VARO.MSG", binary + "\n" + longLine);
    EXPECT_EQ(thanks(), binary + "\r\n" + std::string(5000, 'x') + "Ann" + std::string(3000, 'y'));
}

TEST_F(ThanksRescanTest, AHugeTemplateIsCutAtItsBound) {
    dir.write("VARO.MSG", std::string(10'000'000, 'x'));
    // Of ten million bytes, 65536 are kept; this bounds the size of a message whatever the
    // template holds.
    EXPECT_EQ(thanks().size(), 64u * 1024);
}

TEST_F(ThanksRescanTest, SemaphoreOnlyForFrontdoorExactlyWithASystemPath) {
    settings::Config& c = config();
    c.systemPath = systemDir;
    // The mailer type is compared exactly: lower case or a trailing blank is enough for no
    // semaphore. The last two cases have the right name but lack the rescan switch or the system
    // path.
    const struct {
        const char* mailer;
        bool rescan;
        bool systemPath;
        bool made;
    } cases[] = {
        {"Frontdoor", true, true, true},   {"frontdoor", true, true, false},
        {"Frontdoor ", true, true, false}, {"Binkley", true, true, false},
        {"Frontdoor", false, true, false}, {"Frontdoor", true, false, false},
    };
    for (const auto& k : cases) {
        // Without this, the file of an earlier case would pass for one made now.
        fs::remove(semaphore());
        c.mailerType = k.mailer;
        c.rescanEnabled = k.rescan;
        c.systemPath = k.systemPath ? systemDir : "";
        // The return value is the path of the file made, or empty when none is due.
        EXPECT_EQ(netmail::touchRescanSemaphore(c), k.made ? semaphore() : "")
            << k.mailer << k.rescan << k.systemPath;
        EXPECT_EQ(fs::exists(semaphore()), k.made) << k.mailer << k.rescan << k.systemPath;
    }
    c.mailerType = "Frontdoor";
    c.rescanEnabled = 1;
    c.systemPath = systemDir;
    // The old file is longer than the new text, so leftover z characters would show if it were
    // overwritten without being cut to length.
    dir.write("system/fdrescan.now", std::string(100, 'z'));
    netmail::touchRescanSemaphore(c);
    EXPECT_EQ(dir.read("system/fdrescan.now"), "This file was generated by VARO");
}

TEST_F(ThanksRescanTest, SemaphoreIsMadeForEveryMessage) {
    settings::Config& c = config();
    c.systemPath = systemDir;
    c.mailerType = "Frontdoor";
    for (int i = 0; i < 3; ++i) {
        // The semaphore is taken away before each write, as a mailer would do after its scan, so
        // finding it again proves that this write made it.
        fs::remove(semaphore());
        const netmail::WriteResult result = write();
        EXPECT_EQ(dir.read("system/fdrescan.now").size(), 31u);
        EXPECT_TRUE(result.rescanDue);
        ASSERT_EQ(result.files.size(), 2u);
        EXPECT_EQ(result.files[1], semaphore());
    }
}

TEST_F(ThanksRescanTest, RescanCommandRunsOnPlainTerminal) {
    settings::Config& c = config();
    c.mailerType = "Binkley";
    // The redirection works only if a shell runs the command. The single quotes keep a path with
    // blanks in one piece.
    c.rescanCommand = "echo run >> '" + dir.file("runs") + "'";
    const netmail::RescanResult result = rescan();
    EXPECT_TRUE(result.ran);
    EXPECT_FALSE(result.failed());
    EXPECT_EQ(dir.read("runs"), "run\n");
    // The screen was given up exactly once and, by the next check, taken back after the command
    // ended.
    EXPECT_EQ(keys.suspends(), 1);
    EXPECT_FALSE(keys.suspended());
}

TEST_F(ThanksRescanTest, RescanCommandNotRunWhenNotDue) {
    settings::Config& c = config();
    // Each case lacks one condition: a command, a command that is more than blanks, a mailer other
    // than Frontdoor, which has its semaphore instead, or the rescan switch.
    const struct {
        const char* mailer;
        bool rescan;
        const char* command;
    } cases[] = {{"Binkley", true, ""},
                 {"Binkley", true, "   "},
                 {"Frontdoor", true, "echo run"},
                 {"Binkley", false, "echo run"}};
    for (const auto& k : cases) {
        c.mailerType = k.mailer;
        c.rescanEnabled = k.rescan;
        c.rescanCommand = k.command;
        EXPECT_FALSE(netmail::rescanCommandSet(c)) << k.mailer;
        EXPECT_FALSE(rescan().ran) << k.mailer;
    }
    // The terminal was not touched at all, so the user sees no flicker for a rescan that is not
    // due.
    EXPECT_EQ(keys.suspends(), 0);
}

// A command that ran and said it failed is a failure with its exit status;
// one that could not start was told on the terminal already.
TEST_F(ThanksRescanTest, AFailedRescanCommandGivesItsExitStatus) {
    settings::Config& c = config();
    c.mailerType = "Binkley";
    // "exit 3" is a shell builtin, which shows that the status comes through the interpreter. The
    // unknown command counts as run but not as failed, so the caller shows no second message.
    const struct {
        const char* command;
        bool failed;
        const char* failure;
    } cases[] = {
        {"false", true, "Rescan command ended with exit status 1!"},
        {"  exit 3 ", true, "Rescan command ended with exit status 3!"},
        {"true", false, ""},
        {"varo-no-such-rescan", false, ""},
    };
    for (const auto& k : cases) {
        c.rescanCommand = k.command;
        // The plain runner is passed directly here, without ui::runChild, as only the returned
        // status matters.
        const netmail::RescanResult result = netmail::runRescanCommand(c, platform::runCommand);
        EXPECT_TRUE(result.ran) << k.command;
        EXPECT_EQ(result.failed(), k.failed) << k.command;
        if (k.failed) {
            EXPECT_EQ(netmail::rescanFailure(result), k.failure);
            // The remedy line shows the command itself without its outer blanks, so "  exit 3 "
            // appears as "exit 3".
            EXPECT_EQ(netmail::rescanRemedy(c), platform::trimmed(k.command));
        }
    }
}

// The interpreter reports a command it cannot find; that is shown like a
// failed start, with the command, and a key is waited for.
TEST_F(ThanksRescanTest, RescanThatCannotStartIsReported) {
    settings::Config& c = config();
    c.mailerType = "Binkley";
    c.rescanCommand = "varo-no-such-rescan -r";
    // The key must be waiting before the run, because the report stops for one. That it is gone
    // afterwards proves the wait took place.
    keys.pushKey(' ');
    const netmail::RescanResult result = rescan();
    EXPECT_EQ(keys.plainOutput(), "can't find varo-no-such-rescan -r\n");
    EXPECT_EQ(keys.bells(), 1);
    EXPECT_EQ(keys.pendingKeys(), 0u) << "waits for a key";
    EXPECT_FALSE(keys.suspended());
    EXPECT_TRUE(result.ran);
    EXPECT_FALSE(result.failed()) << "told already, no second box";
}

TEST_F(ThanksRescanTest, RescanCommandStartingWithADashRuns) {
    // The script writes its first argument to a file named ran in its own directory, so the test
    // sees both that it ran and that "now" arrived.
    dir.write("-rescan", "#!/bin/sh\necho \"$1\" > \"$(dirname \"$0\")/ran\"\n");
    fs::permissions(dir.file("-rescan"), fs::perms::owner_all);
    settings::Config& c = config();
    c.mailerType = "Binkley";
    // The command begins with a dash, so the shell must not take it for one of its own options.
    c.rescanCommand = "-rescan now";
    // The value is copied because setenv may invalidate the pointer that getenv returned.
    const std::string path = getenv("PATH") ? getenv("PATH") : "";
    // The command has no directory part and is found through PATH, so the test directory goes in
    // front. PATH belongs to the whole process and is put back before the checks.
    setenv("PATH", (dir.path() + ":" + path).c_str(), 1);
    rescan();
    setenv("PATH", path.c_str(), 1);
    EXPECT_EQ(dir.read("ran"), "now\n");
    EXPECT_EQ(keys.plainOutput(), "");
}

}  // namespace
