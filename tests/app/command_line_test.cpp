// The commands for scripts: the option table, the requests, lookups and
// comparisons with their exit codes, in the process on a fixed clock.
#include "app/command_line.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <sstream>

#include "app/command_backend.h"
#include "as_nobody.h"
#include "cli_expected.h"
#include "compare/filelist_sort.h"
#include "compare/new_files.h"
#include "core_request_fixture.h"
#include "message_bytes.h"
#include "netmail/request_writer.h"
#include "numbered_names.h"
#include "platform/faults.h"
#include "platform/rundir.h"
#include "settings/config.h"
#include "settings/settings_file.h"
#include "ui/boxes.h"
#include "ui/cp437.h"
#include "ui/screen.h"

namespace {

namespace fs = std::filesystem;
using varo_test::entry;
using varo_test::Expected;
using varo_test::expectedMessage;
using varo_test::kludge;

// ---- The option table -------------------------------------------------

struct ParseCase {
    // As a script passes them, without the program's name in front.
    std::vector<std::string> words;
    std::string command;  // empty: an error is expected
    // In the order given; a switch that takes no value, such as --crash, has an empty one.
    std::vector<std::pair<std::string, std::string>> options;
    std::vector<std::string> operands;
    std::string error;  // a part of the error text
};

// The cases fix these rules: options and operands may mix after the command, a value follows as
// the next word or after '=', "--" makes operands of the rest, "-" alone is an operand, and --help
// wins over missing operands. The options of the run are known only before the command, those of a
// command only after it.
TEST(CommandLineParser, SplitsWordsByTheTable) {
    const ParseCase cases[] = {
        {{"--help"}, "help", {}, {}, ""},
        {{"request", "2:240/5", "-h"}, "help", {}, {}, ""},
        {{"--version"}, "version", {}, {}, ""},
        {{"request", "17", "--to", "Ann Sample", "FILES", "--password=SECRET", "--crash", "A"},
         "request",
         {{"to", "Ann Sample"}, {"password", "SECRET"}, {"crash", ""}},
         {"17", "FILES", "A"},
         ""},
        {{"request", "17", "--", "--odd", "-", "--help"},
         "request",
         {},
         {"17", "--odd", "-", "--help"},
         ""},
        {{"compare", "new.lst", "old.lst", "--output", "x.txt"},
         "compare",
         {{"output", "x.txt"}},
         {"new.lst", "old.lst"},
         ""},
        {{"lookup", "Miller"}, "lookup", {}, {"Miller"}, ""},
        {{}, "", {}, {}, "no command"},
        {{"fetch"}, "", {}, {}, "unknown command: fetch"},
        {{"request", "17", "--bogus", "A"}, "", {}, {}, "unknown option: --bogus"},
        {{"request", "17", "-x", "A"}, "", {}, {}, "unknown option: -x"},
        {{"lookup", "--output", "x", "Miller"}, "", {}, {}, "unknown option: --output"},
        {{"request", "17", "A", "--to"}, "", {}, {}, "--to needs a value"},
        {{"request", "17", "--crash=yes", "A"}, "", {}, {}, "--crash takes no value"},
        {{"request", "17", "--to", "A", "--to", "B", "C"}, "", {}, {}, "--to given twice"},
        {{"request", "17"}, "", {}, {}, "too few operands"},
        {{"compare", "new.lst"}, "", {}, {}, "too few operands"},
        {{"lookup", "a", "b"}, "", {}, {}, "too many operands"},
        {{"--version", "x"}, "", {}, {}, "--version"},
        // The run's options before the command; alone they are the screens.
        {{"--settings", "/s/VARO.SYS", "--log=-", "request", "17", "A"},
         "request",
         {
             {"settings", "/s/VARO.SYS"},
             {"log", "-"},
         },
         {"17", "A"},
         ""},
        {{"--settings=/s/VARO.SYS"}, "screens", {{"settings", "/s/VARO.SYS"}}, {}, ""},
        {{"--log", "x.log", "view", "L.ZIP"}, "view", {{"log", "x.log"}}, {"L.ZIP"}, ""},
        {{"pending"}, "pending", {}, {}, ""},
        {{"--settings"}, "", {}, {}, "--settings needs a value"},
        {{"--output", "x", "compare", "a", "b"}, "", {}, {}, "unknown option: --output"},
        {{"request", "17", "--settings", "F", "A"}, "", {}, {}, "unknown option: --settings"},
        {{"view"}, "", {}, {}, "view: too few operands"},
        {{"pending", "x"}, "", {}, {}, "pending: too many operands"},
    };
    for (const ParseCase& c : cases) {
        const app::ParsedCommand parsed = app::parseCommandLine(c.words);
        std::string shown;
        // Brackets keep the word limits visible in a failure: "[--to][Ann Sample]" is two words,
        // not three.
        for (const std::string& w : c.words) shown += "[" + w + "]";
        // For a refused line only the error text is defined, so the other fields are not looked
        // at.
        if (c.command.empty()) {
            EXPECT_NE(parsed.error.find(c.error), std::string::npos) << shown << parsed.error;
            continue;
        }
        EXPECT_EQ(parsed.error, "") << shown;
        EXPECT_EQ(parsed.command, c.command) << shown;
        EXPECT_EQ(parsed.options, c.options) << shown;
        EXPECT_EQ(parsed.operands, c.operands) << shown;
    }
}

// screenStartOf gives a value when the words ask for the screens, and nothing when runCommandLine
// has to deal with them, errors included.
TEST(CommandLineParser, TheScreensStartWithoutACommandOrWithView) {
    EXPECT_TRUE(app::screenStartOf({}).has_value());
    const std::optional<app::ScreenStart> options =
        app::screenStartOf({"--settings", "/s/VARO.SYS", "--log", "-"});
    ASSERT_TRUE(options.has_value());
    EXPECT_EQ(options->options.settings, "/s/VARO.SYS");
    EXPECT_EQ(options->options.log, "-");
    EXPECT_EQ(options->viewList, "");
    const std::optional<app::ScreenStart> view = app::screenStartOf({"view", "/l/A.ZIP"});
    ASSERT_TRUE(view.has_value());
    EXPECT_EQ(view->viewList, "/l/A.ZIP");
    // Not given is kept apart from given: the field stays unset.
    EXPECT_FALSE(view->options.settings.has_value());
    // Commands, and words not understood, are the command line's to tell.
    EXPECT_FALSE(app::screenStartOf({"pending"}).has_value());
    EXPECT_FALSE(app::screenStartOf({"view"}).has_value());
    EXPECT_FALSE(app::screenStartOf({"--bogus"}).has_value());
}

TEST(CommandLineParser, ARequestTakesAtMostFortyNames) {
    std::vector<std::string> words{"request", "17"};
    // With the node in front, 40 names make 41 operands, the most a request accepts; the next word
    // is one too many.
    for (int i = 0; i < 40; ++i) words.push_back("F" + std::to_string(i));
    EXPECT_EQ(app::parseCommandLine(words).error, "");
    words.push_back("ONEMORE");
    EXPECT_EQ(app::parseCommandLine(words).error, "request: too many operands (at most 40 names)");
}

// ---- The commands in the process --------------------------------------

class CommandLineTest : public varo_test::RequestTest {
protected:
    void SetUp() override {
        RequestTest::SetUp();
        // The settings path comes from the environment, so a run finds the file that save() writes
        // into the test's own directory.
        setenv("VARO_SYS", dir.file("VARO.SYS").c_str(), 1);
        settings::Config& c = config();
        c.sysopName = "Ann Operator";
        c.ownAddress = "2:240/5";
        c.mailerType = "Binkley";
        // As the program runs it: no one reads the screen or types.
        ui::initScreen(cli);
    }
    void TearDown() override {
        // The screen must let go of cli before the fixture is destroyed, as cli is a member of
        // this class and goes before the base's keys.
        ui::initScreen(keys);
        // Faults outlast a test that stopped at a failed ASSERT, and would hit the next one.
        platform::resetFaults();
        unsetenv("VARO_SYS");
        RequestTest::TearDown();
    }

    // The settings as a script finds them: in the file.
    void save() { ASSERT_TRUE(settings::writeSettings(run.settings)); }
    // Runs the command on the settings file as it stands; a change to config() counts only after
    // save(). The streams are emptied first, so that each holds the text of this run alone.
    int execute(const std::vector<std::string>& words) {
        out.str("");
        err.str("");
        boxes.str("");
        return app::runCommandLine(words, out, err);
    }
    int saveAndExecute(const std::vector<std::string>& words) {
        save();
        return execute(words);
    }
    // The settings a later run reads from the file.
    settings::Settings stored() const {
        // Read into a fresh object, so that a value still in memory cannot pass for one in the
        // file.
        settings::Settings read;
        read.path = run.settings.path;
        EXPECT_EQ(settings::readSettings(read), settings::SettingsRead::Read);
        return read;
    }

    std::vector<std::string> netmailNames() const {
        std::vector<std::string> names;
        for (const auto& entry : fs::directory_iterator(netmail)) {
            names.push_back(entry.path().filename().string());
        }
        // A directory is listed in no fixed order; sorted, the names can be compared with a list.
        // Names other than messages are included, so leftovers show.
        std::sort(names.begin(), names.end());
        return names;
    }

    std::ostringstream out;
    std::ostringstream err;
    // What the backend prints on its own, kept apart from the errors the command itself writes.
    std::ostringstream boxes;
    // Must stay below boxes, as members are built in this order and it is given that stream.
    app::CommandLineBackend cli{boxes};
};

TEST_F(CommandLineTest, RequestsToANodeAPointAndAnotherZoneAreTheScreensMessages) {
    const struct {
        // The second case shows the password added behind the name in the subject, and a point
        // reached through a TOPT line while the header names its node.
        std::vector<std::string> words;
        // The flags start from the settings' 0x0983. --hold takes out 0x0002 and sets 0x0200,
        // which gives 0x0B81; --direct takes out the same bit and sets 0x0400, which gives 0x0D81.
        // The INTL line comes only with the other zone.
        Expected expected;
    } cases[] = {
        {{"request", "17", "--to", "Bob Sample", "NODELIST", "NEWFILES"},
         {"Bob Sample", "NODELIST NEWFILES", 240, 17, 0x0983, ""}},
        {{"request", "2:240/17.4", "--password", "SECRET", "--hold", "FILES"},
         {"Sysop", "FILES !SECRET", 240, 17, 0x0B81, kludge("TOPT 4")}},
        {{"request", "1:101/202", "--direct", "--to", "Cy", "ALLFILES"},
         {"Cy", "ALLFILES", 101, 202, 0x0D81, kludge("INTL 1:101/202 2:240/5")}},
    };
    save();
    for (const auto& c : cases) {
        // Emptied for each case, so that each message gets the first number, 2, and the expected
        // path stays the same.
        fs::remove_all(netmail);
        fs::create_directory(netmail);
        ASSERT_EQ(execute(c.words), app::kExitOk) << err.str();
        EXPECT_EQ(out.str(), netmail + "/2.msg\n");
        EXPECT_EQ(err.str(), "");
        EXPECT_EQ(dir.read("netmail/2.msg"), expectedMessage(c.expected)) << c.words[1];
    }
    // The flags were for those requests only.
    EXPECT_EQ(stored().config.statusFlags, 0x0983);
}

TEST_F(CommandLineTest, ManyNamesGoIntoSeveralMessagesOneLineEach) {
    // Five names of 13 characters make a subject of 69; a sixth would not fit.
    std::vector<std::string> words{"request", "2:240/17"};
    // Seven names: the first five fill 2.msg, and the last two go into 3.msg.
    for (int i = 0; i < 7; ++i) words.push_back("NAMEFILE" + std::to_string(i) + ".ZIP");
    ASSERT_EQ(saveAndExecute(words), app::kExitOk) << err.str();
    EXPECT_EQ(out.str(), netmail + "/2.msg\n" + netmail + "/3.msg\n");
    // The subject starts at byte 72: two names of 13 characters, the blank and the closing zero
    // make 28 bytes. The length is given to the string so that the zero is compared too.
    EXPECT_EQ(dir.read("netmail/3.msg").substr(72, 28),
              std::string("NAMEFILE5.ZIP NAMEFILE6.ZIP\0", 28));
}

TEST_F(CommandLineTest, TheSysopComesFromTheUserList) {
    // The list has the last name first and the message wants it last: "Sample, Ann Lee" becomes
    // "Ann Lee Sample". The second line has no zone and is matched as one of the own zone 2.
    dir.write("FIDOUSER.LST",
              "Sample, Ann Lee                         2:240/17\r\n"
              "Zebra, Zed                              240/99\r\n");
    config().userlistPath = dir.path();
    ASSERT_EQ(saveAndExecute({"request", "17", "FILES"}), app::kExitOk) << err.str();
    // The recipient starts at byte 36; 14 letters and the closing zero make 15 bytes.
    EXPECT_EQ(dir.read("netmail/2.msg").substr(36, 15), std::string("Ann Lee Sample\0", 15));
    ASSERT_EQ(saveAndExecute({"request", "99", "FILES"}), app::kExitOk) << err.str();
    EXPECT_EQ(dir.read("netmail/3.msg").substr(36, 10), std::string("Zed Zebra\0", 10));
    ASSERT_EQ(saveAndExecute({"request", "18", "FILES"}), app::kExitOk) << err.str();
    // Node 18 is not in the list, so the request goes to "Sysop". The messages of the earlier runs
    // are still there, hence number 4.
    EXPECT_EQ(dir.read("netmail/4.msg").substr(36, 6), std::string("Sysop\0", 6));
}

TEST_F(CommandLineTest, BinkdGetsTheRequestAndThePollInItsOutbound) {
    settings::Config& c = config();
    c.mailerType = "binkd";
    c.outboundPath = dir.file("outb");
    fs::create_directory(c.outboundPath);
    save();
    // --hold makes the flow file a .hlo.
    ASSERT_EQ(execute({"request", "17", "--password", "PW", "--hold", "NODELIST", "FILES"}),
              app::kExitOk)
        << err.str();
    const std::string req = c.outboundPath + "/00f00011.req";
    EXPECT_EQ(out.str(), req + "\n" + c.outboundPath + "/00f00011.hlo\n");
    // One name to a line, and the password is repeated on each.
    EXPECT_EQ(dir.read("outb/00f00011.req"), "NODELIST !PW\r\nFILES !PW\r\n");
    // The flow file has nothing in it; that it exists is enough to ask for the poll.
    EXPECT_TRUE(fs::is_empty(dir.file("outb/00f00011.hlo")));
    EXPECT_TRUE(netmailNames().empty());

    // The Hold was for that request only: the settings' Crash again.
    ASSERT_EQ(execute({"request", "1:101/202.4", "MORE"}), app::kExitOk) << err.str();
    // Another zone has its own directory, with the zone as three hex digits: outb.001. Net 101 is
    // 0065 and node 202 is 00ca, and the point's files lie in a directory named after its node,
    // under the point number 00000004.
    EXPECT_EQ(dir.read("outb.001/006500ca.pnt/00000004.req"), "MORE\r\n");
    EXPECT_TRUE(fs::exists(dir.file("outb.001/006500ca.pnt/00000004.clo")));
}

TEST_F(CommandLineTest, BadWordsAndFailedWritesGiveTheirExitCodesAndNoFile) {
    // The error is a part that must occur in the text. Where it runs on to "Usage:" the usage is
    // expected right behind the message.
    const struct {
        std::vector<std::string> words;
        int code;
        std::string error;
    } cases[] = {
        {{"request", "2:240/", "FILES"}, app::kExitUsage, "varo: Invalid Adress!\nvaro: 2:240/\n"},
        {{"request", "two", "FILES"}, app::kExitUsage, "varo: Invalid Adress!\nvaro: two\n"},
        // No zone 0: no mailer routes it.
        {{"request", "0:0/0", "FILES"}, app::kExitUsage, "varo: Invalid Adress!\nvaro: 0:0/0\n"},
        {{"request", "0:240/17", "FILES"},
         app::kExitUsage,
         "varo: Invalid Adress!\nvaro: 0:240/17\n"},
        // The header holds CP437 only; a character it lacks is not made a '?'.
        {{"request", "17", "--to", "Ann \u4e2d", "FILES"},
         app::kExitUsage,
         "varo: --to holds characters a message cannot carry: Ann \u4e2d\nUsage:"},
        {{"request", "17", "--bogus", "FILES"},
         app::kExitUsage,
         "varo: unknown option: --bogus\nUsage:"},
        {{"request", "17", "--crash", "--hold", "A"}, app::kExitUsage, "exclude each other"},
        {{"request", "17", "TWO WORDS"}, app::kExitUsage, "Not a file name to request: TWO WORDS"},
        {{"request", "17", "!PW"}, app::kExitUsage, "Not a file name"},
        {{"request", "17", "FIFTEENCHARS.ZIP"}, app::kExitUsage, "Not a file name"},
        {{"request", "17", "--password", "A B", "F"}, app::kExitUsage, "Not a request password"},
        // A name or password CP437 cannot hold is not sent with a '?' in it.
        {{"request", "17", "PRICE\u20ac.ZIP"},
         app::kExitUsage,
         "Not a file name to request: PRICE\u20ac.ZIP"},
        {{"request", "17", "--password", "PW\u20ac", "F"}, app::kExitUsage, "Not a request password"},
        {{"request", "17", "--to", " ", "F"}, app::kExitUsage, "--to needs a name"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(saveAndExecute(c.words), c.code) << c.words[1];
        EXPECT_NE(err.str().find(c.error), std::string::npos) << err.str();
        // Nothing on standard output, as a script takes each line there for a file that was
        // written.
        EXPECT_EQ(out.str(), "");
    }
    std::vector<std::string> tooMany{"request", "17"};
    // One more than the forty a request takes.
    for (const std::string& name : varo_test::numberedNames(41, 8)) tooMany.push_back(name);
    EXPECT_EQ(saveAndExecute(tooMany), app::kExitUsage);
    EXPECT_EQ(err.str().rfind("varo: request: too many operands (at most 40 names)\nUsage:", 0), 0u)
        << err.str();
    // Checked once for all the refused lines above: none of them left a message.
    EXPECT_TRUE(netmailNames().empty());

    // Saved before the fault is planned, so that the fault meets the run and not the writing of
    // the settings.
    save();
    // Ten times in a row, so that the log and the message both fail and a second attempt fails as
    // well.
    platform::planFault({.op = platform::FileOp::Create, .nth = 1, .error = EACCES, .times = 10});
    EXPECT_EQ(execute({"request", "17", "FILES"}), app::kExitFailed);
    // Every file made fails, the log's too: said once, before the request's failure.
    EXPECT_EQ(err.str(), "varo: cannot write the log " + dir.file("VARO.LOG") +
                             ": Permission denied\nvaro: Could not open msg!\n"
                             "varo: Fatal error - ABORTING!\n");
    platform::resetFaults();
    EXPECT_TRUE(netmailNames().empty());

    fs::remove(dir.file("VARO.SYS"));
    // execute, not saveAndExecute, which would write the missing file again.
    EXPECT_EQ(execute({"request", "17", "FILES"}), app::kExitFailed);
    EXPECT_EQ(err.str(), "varo: No VARO.SYS found! (" + dir.file("VARO.SYS") +
                             ")\nvaro: Run varo without arguments first.\n");
}

TEST_F(CommandLineTest, ASettingsFileThatCannotBeReadIsNamedWithTheReason) {
    const std::string path = dir.file("VARO.SYS");
    // A directory in the place of the file exists but cannot be read, which must not be told as
    // "No VARO.SYS found".
    fs::create_directory(path);
    EXPECT_EQ(execute({"request", "17", "FILES"}), app::kExitFailed);
    EXPECT_EQ(err.str(), "varo: Could not read " + path + ":\nvaro: Is a directory\n");
    EXPECT_EQ(out.str(), "");
    // Out of the way again, or save() could not write its file under this name.
    fs::remove(path);

    save();
    fs::permissions(path, fs::perms::none);
    // Mode bits do not stop root, so the check has to run where they count, also when the tests
    // are run as root.
    varo_test::runWherePermissionsBind({dir.path()}, [&] {
        EXPECT_EQ(execute({"request", "17", "FILES"}), app::kExitFailed);
        EXPECT_EQ(err.str(), "varo: Could not read " + path + ":\nvaro: Permission denied\n");
    });
    EXPECT_TRUE(netmailNames().empty());
}

TEST_F(CommandLineTest, AFailedMessageStopsTheRunAndSaysHowManyWereWritten) {
    std::vector<std::string> words{"request", "17"};
    // Six names of 13 characters are one more than a subject holds, so the request takes two
    // messages.
    for (int i = 0; i < 6; ++i) words.push_back("NAMEFILE" + std::to_string(i) + ".ZIP");
    // The second message cannot be renamed to its number.
    save();
    // The first rename passes and gives 2.msg; those from the second on fail, so trying again does
    // not help. save() stands before this line so that it cannot use up the count.
    platform::planFault({.op = platform::FileOp::Rename, .nth = 2, .error = EIO, .times = 10});
    EXPECT_EQ(execute(words), app::kExitFailed);
    // The message that was finished is still printed, so a script knows what was sent in spite of
    // the failure.
    EXPECT_EQ(out.str(), netmail + "/2.msg\n");
    EXPECT_EQ(err.str(),
              "varo: Could not write msg!\nvaro: The message was not written!\n"
              "varo: 1 of 2 request messages were written.\n");
    platform::resetFaults();
    // The first message stays, and nothing is left of the second under any name.
    EXPECT_EQ(netmailNames(), std::vector<std::string>{"2.msg"});
}

TEST_F(CommandLineTest, AFailedRescanCommandIsReportedAndTheRequestStands) {
    // The mailer may not have seen the request: exit code 1, the message kept.
    const struct {
        std::string command;
        int code;
        // The whole of standard error. A program that cannot be found has a text of its own and is
        // not told as an exit status.
        std::string error;
    } cases[] = {
        {"true", app::kExitOk, ""},
        {"false", app::kExitFailed,
         "varo: Rescan command ended with exit status 1!\nvaro: false\n"},
        {"exit 3", app::kExitFailed,
         "varo: Rescan command ended with exit status 3!\nvaro: exit 3\n"},
        {"no-such-rescan-program", app::kExitFailed,
         "varo: Could not start the rescan command: can't find no-such-rescan-program\n"},
    };
    config().rescanEnabled = 1;
    for (const auto& c : cases) {
        fs::remove_all(netmail);
        fs::create_directory(netmail);
        config().rescanCommand = c.command;
        // The settings are written again for each case, as the run reads the command from the
        // file.
        EXPECT_EQ(saveAndExecute({"request", "17", "FILES"}), c.code) << c.command;
        EXPECT_EQ(out.str(), netmail + "/2.msg\n") << c.command;
        EXPECT_EQ(err.str(), c.error) << c.command;
        // The failure reaches the script once, through standard error, and not a second time from
        // the backend.
        EXPECT_EQ(boxes.str(), "") << c.command;
        EXPECT_EQ(netmailNames(), std::vector<std::string>{"2.msg"}) << c.command;
    }
}

TEST_F(CommandLineTest, TheFrontdoorSemaphoreIsPrintedWithTheMessage) {
    // With this mailer type no rescan command is set; the file fdrescan.now in the system
    // directory does its work.
    config().mailerType = "Frontdoor";
    config().rescanEnabled = 1;
    config().systemPath = dir.file("fd");
    fs::create_directory(config().systemPath);
    ASSERT_EQ(saveAndExecute({"request", "17", "FILES"}), app::kExitOk) << err.str();
    // The message comes first and the semaphore after it.
    EXPECT_EQ(out.str(), netmail + "/2.msg\n" + dir.file("fd/fdrescan.now") + "\n");
    // No line end behind the text.
    EXPECT_EQ(dir.read("fd/fdrescan.now"), "This file was generated by VARO");
}

TEST_F(CommandLineTest, TheBackendAnswersWaitsWithEscAndGivesUpOnEndlessAsking) {
    // A box is not read back: the commands print what the work returned.
    ui::errorBox("Could not open:", "/some/list");
    EXPECT_EQ(boxes.str(), "");
    // What a child program left on the plain terminal is told at the wait.
    cli.writePlain("can't find unzip\n", 0x07);
    EXPECT_EQ(cli.readKey(-1), ui::key::kEsc);
    EXPECT_EQ(boxes.str(), "varo: can't find unzip\n");
    EXPECT_EQ(cli.readKey(0), ui::key::kNone) << "a look at the keyboard finds nothing";
    EXPECT_THROW(
        for (int i = 0; i < 1000; ++i) {
            if (cli.readKey(-1) != ui::key::kEsc) break;
        },
        std::runtime_error);
}

TEST_F(CommandLineTest, LookupPrintsTheLinesOfANameOrTheFirstLineOfAnAddress) {
    // Named in small letters here while the messages say FIDOUSER.LST: the name is found in either
    // case.
    dir.write("fidouser.lst",
              "Miller, John                            2:240/17\r\n"
              "Mills, Ann                              240/18\r\n"
              "Milton, Bo                              1:101/1\r\n"
              "Sample, Cy                              2:240/18\r\n"
              "Zander, Al                              2:240/17\r\n");
    config().userlistPath = dir.path();
    // A name is matched by its beginning, whatever the case: "mill" fits Miller and Mills but not
    // Milton.
    EXPECT_EQ(saveAndExecute({"lookup", "mill"}), app::kExitOk);
    EXPECT_EQ(out.str(),
              "Miller, John                            2:240/17\n"
              "Mills, Ann                              240/18\n");
    // An address names one system: the first of its lines, as the screens
    // take the sysop from it.
    EXPECT_EQ(saveAndExecute({"lookup", "2:240/17"}), app::kExitOk);
    // Zander has the same address further down and is not printed.
    EXPECT_EQ(out.str(), "Miller, John                            2:240/17\n");
    // Without a zone the own one counts, so Sample at 2:240/18 would fit too; Mills stands first.
    EXPECT_EQ(saveAndExecute({"lookup", "240/18"}), app::kExitOk);
    EXPECT_EQ(out.str(), "Mills, Ann                              240/18\n");
    EXPECT_EQ(saveAndExecute({"lookup", "Nobody"}), app::kExitFailed);
    EXPECT_EQ(err.str(),
              "varo: No such catchword found in list\n"
              "varo: Try again or reindex FIDOUSER.LST\n");
    // An address that is not found gets another text than a name, with the same exit code.
    EXPECT_EQ(saveAndExecute({"lookup", "3:1/1"}), app::kExitFailed);
    EXPECT_EQ(err.str(), "varo: Could not find a name in\nvaro: your current FIDOUSER.LST\n");
    // An empty path is told as a wrong path, not as a name that was not found.
    config().userlistPath.clear();
    EXPECT_EQ(saveAndExecute({"lookup", "mill"}), app::kExitFailed);
    EXPECT_NE(err.str().find("Wrong path to FIDOUSER.LST specified!"), std::string::npos);
}

// Runs the comparisons inside the temporary directory, where relative list names are looked up and
// differ.txt, the report's default name, is written.
class CompareCommandTest : public CommandLineTest {
protected:
    void SetUp() override {
        CommandLineTest::SetUp();
        here = fs::current_path();
        fs::current_path(dir.path());
        dir.write("old.lst", entry("NODELIST.Z42", "  1000 Nodelist\r\n") +
                                 entry("FILES.ZIP", "  2000 All files\r\n"));
        // One line for each rule: the heading is no entry, NODELIST.A43 and FILES.ARJ are known
        // under another extension, NEWTOOL.ZIP is new, and Files.zip is new because upper and
        // lower case differ.
        dir.write("new.lst", "Area 1: the usual\r\n" +
                                 entry("NODELIST.A43", "  1001 Nodelist\r\n") +
                                 entry("NEWTOOL.ZIP", "  5000 A new tool   \r\n") +
                                 entry("FILES.ARJ", "  2000 Repacked\r\n") +
                                 entry("Files.zip", "  2000 Case counts\r\n"));
    }
    void TearDown() override {
        // Back to the old directory first, before the temporary one is removed from under the
        // process.
        fs::current_path(here);
        platform::removeRunDirectory();
        CommandLineTest::TearDown();
    }
    fs::path here;
};

TEST_F(CompareCommandTest, WritesTheReportOfTheScreensAndPrintsIt) {
    // The entries keep the order of the new list, and the blanks at the end of the NEWTOOL line
    // are gone.
    const std::string report = entry("NEWTOOL.ZIP", "  5000 A new tool") + "\r\n" +
                               entry("Files.zip", "  2000 Case counts") + "\r\n";
    // An older report under the default name must be replaced, not added to.
    dir.write("differ.txt", "last week's");
    ASSERT_EQ(saveAndExecute({"compare", "new.lst", dir.file("old.lst")}), app::kExitOk)
        << err.str();
    EXPECT_EQ(dir.read("differ.txt"), report);
    EXPECT_EQ(out.str(), entry("NEWTOOL.ZIP", "  5000 A new tool") + "\n" +
                             entry("Files.zip", "  2000 Case counts") + "\n");

    // A link of the report's name is replaced, not written through.
    dir.write("elsewhere.txt", "kept");
    fs::create_symlink(dir.file("elsewhere.txt"), dir.file("week.txt"));
    ASSERT_EQ(saveAndExecute({"compare", "new.lst", "old.lst", "--output", "week.txt"}),
              app::kExitOk);
    EXPECT_FALSE(fs::is_symlink(dir.file("week.txt")));
    EXPECT_EQ(dir.read("week.txt"), report);
    // Had the report been written through the link, this file would hold it.
    EXPECT_EQ(dir.read("elsewhere.txt"), "kept");

    // Nothing new: no report, as on the screens, and still a success.
    ASSERT_EQ(saveAndExecute({"compare", "old.lst", "old.lst", "--output", "week.txt"}),
              app::kExitOk);
    EXPECT_EQ(out.str(), "");
    // The report of the run before is removed, so a script cannot take last week's entries for new
    // ones.
    EXPECT_FALSE(fs::exists(dir.file("week.txt")));
    // A run with --output leaves a report of the default name alone.
    EXPECT_TRUE(fs::exists(dir.file("differ.txt")));
}

TEST_F(CompareCommandTest, TheReportIsTheOneOfTheScreens) {
    // The command writes cli.txt, the calls below write differ.txt as the screens do, and the two
    // are compared byte for byte.
    ASSERT_EQ(saveAndExecute({"compare", "new.lst", "old.lst", "--output", "cli.txt"}),
              app::kExitOk);
    // From here on the screens' code needs a backend that hands out queued keys; cli would answer
    // each wait with Esc.
    ui::initScreen(keys);
    // One key is seen (and dropped) by the look for Esc, the next answers
    // "Scanning COMPLETE - PRESS ANY KEY!".
    keys.pushKeys({ui::key::kEnter, ui::key::kEnter});
    // Either step reports trouble through this sink; here any report fails the test with its text.
    const compare::FailureSink noFailure = [](std::string_view line1, std::string_view line2) {
        ADD_FAILURE() << line1 << " " << line2;
    };
    // The first of two steps: its result carries what reportNewFiles needs, and is empty when a
    // list could not be prepared.
    std::optional<compare::SortedOldList> lists =
        compare::sortOldFilelist("new.lst", "old.lst", noFailure);
    ASSERT_TRUE(lists);
    // NEWTOOL.ZIP and Files.zip.
    ASSERT_EQ(compare::reportNewFiles(*lists, noFailure), 2);
    EXPECT_EQ(dir.read("cli.txt"), dir.read("differ.txt"));
}

TEST_F(CompareCommandTest, AListThatCannotBeReadFailsWithTheScreensText) {
    EXPECT_EQ(saveAndExecute({"compare", "new.lst", "missing.lst"}), app::kExitFailed);
    // Given as a relative name, but told with its full path.
    EXPECT_EQ(err.str(), "varo: Could not open:\nvaro: " + dir.file("missing.lst") + "\n");
    // What the screens' code says in a box reaches the script too.
    config().packers[1].command = "no-such-unpacker -x";
    // The content does not matter, as the unpacker is not found and never gets to read it.
    dir.write("new.zip", "not really");
    EXPECT_EQ(saveAndExecute({"compare", "new.zip", "old.lst"}), app::kExitFailed);
    // The banner over the failure, as the plain terminal shows it.
    EXPECT_EQ(boxes.str(),
              "varo: " +
                  ui::cp437ToUtf8(std::string(14, '\xB0') + " VARO 1.40 extracting list " +
                                  std::string(14, '\xB0')) +
                  "\n"
                  "varo: ERROR: no-such-unpacker not found in current directory,\n"
                  "varo: or in any PATH directory.\n");
    EXPECT_EQ(err.str(), "varo: Could not unpack:\nvaro: " + dir.file("new.zip") + "\n");
    // No unpacker for the kind: told so, and nothing is run.
    config().packers[1].command = "  ";
    // The kind is taken from the extension in capitals as well.
    dir.write("NEW.ZIP", "not really");
    EXPECT_EQ(saveAndExecute({"compare", "NEW.ZIP", "old.lst"}), app::kExitFailed);
    EXPECT_EQ(err.str(), "varo: no unpacker set for ZIP lists\n");
    EXPECT_EQ(boxes.str(), "");
    // A directory under the report's name cannot be replaced by a file, so the run must fail.
    fs::create_directory(dir.file("out"));
    EXPECT_EQ(saveAndExecute({"compare", "new.lst", "old.lst", "--output", "out"}),
              app::kExitFailed);
    // Nor may the report turn up under the default name instead.
    EXPECT_FALSE(fs::exists(dir.file("differ.txt")));
}

TEST_F(CommandLineTest, HelpAndVersionGoToStandardOutput) {
    EXPECT_EQ(saveAndExecute({"--help"}), app::kExitOk);
    // Only the beginning is fixed, so the rest of the help can grow; the loop then looks for the
    // words it must name.
    EXPECT_EQ(out.str().rfind("Usage: varo [--settings FILE] [--log FILE]", 0), 0u);
    for (const char* named : {"--settings FILE", "--log FILE", "view LIST", "pending"}) {
        EXPECT_NE(out.str().find(named), std::string::npos) << named;
    }
    EXPECT_NE(out.str().find("Exit codes"), std::string::npos);
    EXPECT_EQ(saveAndExecute({"--version"}), app::kExitOk);
    // The build text differs from build to build, so the check stops before it.
    EXPECT_EQ(out.str().rfind("VARO 1.40\nbuild: ", 0), 0u);
}

}  // namespace

namespace {

// ---- The log ------------------------------------------------------------

class CommandLineLogTest : public CommandLineTest {
protected:
    // The log beside the settings file, one line per entry, the head of
    // each ("+ 05 Mar 09:05:07 [pid] ") checked and cut off.
    std::vector<std::string> logLines() {
        // The command runs inside the test process, so the number in the log is the test's own.
        const std::string head = " 05 Mar 09:05:07 [" + std::to_string(getpid()) + "] ";
        std::vector<std::string> lines;
        std::istringstream log(dir.read("VARO.LOG"));
        for (std::string line; std::getline(log, line);) {
            EXPECT_EQ(line.substr(1, head.size()), head) << line;
            // Keeps the mark in the first column and the text behind the head: "+ 05 Mar 09:05:07
            // [77] wrote x" becomes "+ wrote x".
            lines.push_back(line.substr(0, 1) + " " + line.substr(1 + head.size()));
        }
        // Removed after reading, so that the next call returns only what was logged since this
        // one.
        fs::remove(dir.file("VARO.LOG"));
        return lines;
    }
};

TEST_F(CommandLineLogTest, ARequestIsLoggedInEachMailerModeWithoutItsPassword) {
    const std::vector<std::string> words{"request", "17",       "--password",
                                         "SECRET",  "NODELIST", "FILES"};
    // The password goes with each name, so it is masked behind each. "Sysop" stands here as no
    // user list names the node.
    const std::string names = "request 2:240/17 Sysop: NODELIST !*** FILES !***";

    config().mailerType = "Frontdoor";
    config().rescanEnabled = 1;
    config().systemPath = dir.file("fd");
    fs::create_directory(config().systemPath);
    ASSERT_EQ(saveAndExecute(words), app::kExitOk) << err.str();
    EXPECT_EQ(logLines(), (std::vector<std::string>{"+ " + names, "+ wrote " + netmail + "/2.msg",
                                                    "+ wrote " + dir.file("fd/fdrescan.now")}));

    config().mailerType = "Binkley";
    config().rescanCommand = "exit 3";
    ASSERT_EQ(saveAndExecute(words), app::kExitFailed) << err.str();
    // The message was written all the same and is logged as such; '!' marks the rescan that
    // failed. It is number 3 because 2.msg of the run before is still there.
    EXPECT_EQ(logLines(), (std::vector<std::string>{"+ " + names, "+ wrote " + netmail + "/3.msg",
                                                    "! rescan \"exit 3\": exit status 3"}));

    config().mailerType = "binkd";
    config().outboundPath = dir.file("outb");
    config().rescanCommand = "true";
    fs::create_directory(config().outboundPath);
    ASSERT_EQ(saveAndExecute(words), app::kExitOk) << err.str();
    // The .req file of the first run is still there, so this name is added to it and the log says
    // "appended to" instead of "wrote". Both runs are read with one call of logLines.
    ASSERT_EQ(execute({"request", "17", "MORE"}), app::kExitOk) << err.str();
    const std::string node = dir.file("outb/00f00011");
    EXPECT_EQ(logLines(), (std::vector<std::string>{
                              "+ " + names, "+ wrote " + node + ".req", "+ poll " + node + ".clo",
                              "+ rescan \"true\": exit status 0", "+ request 2:240/17 Sysop: MORE",
                              "+ appended to " + node + ".req", "+ poll " + node + ".clo",
                              "+ rescan \"true\": exit status 0"}));

    // A failure is logged as the error it is; the log never holds the password.
    fs::remove_all(config().outboundPath);
    // The password is given here too, so the masking is checked on a run that fails. The two lines
    // of the error box become one log line, joined by " / ".
    EXPECT_EQ(execute(words), app::kExitFailed);
    EXPECT_EQ(logLines(),
              (std::vector<std::string>{
                  "+ " + names, "! Outbound not found! / Check the Outbound in the setup!"}));
}

TEST_F(CommandLineLogTest, TheLogOptionAndALogThatCannotBeWritten) {
    save();
    ASSERT_EQ(execute({"--log", dir.file("other.log"), "request", "17", "FILES"}), app::kExitOk);
    // --log takes the place of the default log; it does not add a second one.
    EXPECT_FALSE(fs::exists(dir.file("VARO.LOG")));
    EXPECT_NE(dir.read("other.log").find("] request 2:240/17 Sysop: FILES\n"), std::string::npos);

    // Said once, the request written all the same.
    fs::create_directory(dir.file("VARO.LOG"));
    fs::remove_all(netmail);
    fs::create_directory(netmail);
    ASSERT_EQ(execute({"request", "17", "FILES"}), app::kExitOk);
    EXPECT_EQ(out.str(), netmail + "/2.msg\n");
    // The whole of standard error: a request logs more than one line, yet the complaint comes a
    // single time.
    EXPECT_EQ(err.str(),
              "varo: cannot write the log " + dir.file("VARO.LOG") + ": Is a directory\n");
}

TEST_F(CommandLineLogTest, AComparisonIsLogged) {
    // OLD.ZIP is in both lists, which leaves NEW.ZIP as the one new file counted in the log line.
    dir.write("NEW.LST", "NEW.ZIP  10  a new file\r\nOLD.ZIP  20  an old one\r\n");
    dir.write("OLD.LST", "OLD.ZIP  20  an old one\r\n");
    ASSERT_EQ(saveAndExecute({"compare", dir.file("NEW.LST"), dir.file("OLD.LST"), "--output",
                              dir.file("new.txt")}),
              app::kExitOk)
        << err.str();
    EXPECT_EQ(logLines(), (std::vector<std::string>{"+ compare " + dir.file("NEW.LST") + " " +
                                                    dir.file("OLD.LST") + ": 1 new file, " +
                                                    dir.file("new.txt")}));
}

}  // namespace
