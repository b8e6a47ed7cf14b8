// The nodelist on the command line: `varo nodelist --apply` and
// `--userlist`, the searches of `varo lookup` in it, and the check of the
// target before `varo request` writes, with their exit codes.
#include "app/nodelist_command.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstdlib>
#include <filesystem>
#include <sstream>

#include "app/command_backend.h"
#include "app/command_line.h"
#include "core_request_fixture.h"
#include "nodelist/nodelist_lists.h"
#include "nodelist/userlist_358.h"
#include "settings/settings_file.h"
#include "ui/screen.h"
#include "userlist/userlist_fixture.h"

namespace {

namespace fs = std::filesystem;
using nodelist_test::kList358;
using nodelist_test::kList365;

// Runs whole command lines against a temporary directory that holds one nodelist, NODELIST.358. A
// test changes config() or the files, calls execute, then checks the exit code, both streams and
// the directory contents.
class NodelistCommandTest : public varo_test::RequestTest {
protected:
    void SetUp() override {
        RequestTest::SetUp();
        // runCommandLine receives only words and streams, not the fixture's run, so the settings
        // have to reach it through the file.
        setenv("VARO_SYS", dir.file("VARO.SYS").c_str(), 1);
        config().sysopName = "Ann Operator";
        // Short addresses are completed from this one: "17" becomes 2:240/17 and "5" becomes
        // 2:240/5.
        config().ownAddress = "2:240/5";
        config().mailerType = "Binkley";
        mkdir(dir.file("nodelist").c_str(), 0755);
        dir.write("nodelist/NODELIST.358", kList358);
        config().userlistPath = dir.file("nodelist");
        ui::initScreen(cli);
    }
    void TearDown() override {
        // cli is a member of this fixture and dies with it, so the base fixture's backend goes
        // back in before the base tears down.
        ui::initScreen(keys);
        unsetenv("VARO_SYS");
        RequestTest::TearDown();
    }
    // Saves the settings first, so a change made through config() between two calls takes effect
    // in the next one. Both streams are emptied, so out and err hold the text of the latest
    // command only.
    int execute(const std::vector<std::string>& words) {
        EXPECT_TRUE(settings::writeSettings(run.settings));
        out.str("");
        err.str("");
        return app::runCommandLine(words, out, err);
    }
    // Sorted because directory_iterator promises no order. Comparing the full listing also catches
    // stray temporary files. A missing directory throws instead of giving an empty list.
    std::vector<std::string> files(const std::string& sub) const {
        std::vector<std::string> names;
        for (const auto& e : fs::directory_iterator(dir.file(sub))) {
            names.push_back(e.path().filename().string());
        }
        std::sort(names.begin(), names.end());
        return names;
    }

    std::ostringstream out;
    std::ostringstream err;
    // Has to stay declared before cli, which is constructed from it; members are initialised in
    // order of declaration.
    std::ostringstream boxes;
    app::CommandLineBackend cli{boxes};
};

TEST_F(NodelistCommandTest, ApplyWritesTheNextListBesideTheOldAndPrintsItsPath) {
    dir.write("NODEDIFF.365", nodelist_test::kDiff365);
    EXPECT_EQ(execute({"nodelist", "--apply", dir.file("NODEDIFF.365")}), app::kExitOk)
        << err.str();
    // Standard output holds the path and nothing else, so a script can use it directly.
    EXPECT_EQ(out.str(), dir.file("nodelist/NODELIST.365") + "\n");
    EXPECT_EQ(err.str(), "");
    EXPECT_EQ(dir.read("nodelist/NODELIST.365"), kList365);
    EXPECT_EQ(dir.read("nodelist/NODELIST.358"), kList358);
}

TEST_F(NodelistCommandTest, ARefusedDiffSaysWhyAndChangesNothing) {
    const std::string first = nodelist_test::kHeader358 + "\r\n";
    struct Case {
        std::string diff;
        std::string error;
    };
    // Three different reasons for refusal. C999 asks for 999 lines to be copied and is reported as
    // damage. The second diff belongs to another list. The third is well formed, with one line
    // deleted, a new header added and 17 lines copied, but the result does not match the CRC.
    const Case cases[] = {
        {first + "C999\r\n\x1A",
         "varo: NODEDIFF.365 is damaged\nvaro: The nodelist is left as it was\n"},
        {nodelist_test::kDiff006,
         "varo: NODEDIFF.365 does not fit NODELIST.358\nvaro: The nodelist is left as it was\n"},
        {first + "D1\r\nA1\r\n" + nodelist_test::kHeader365 + "\r\nC17\r\n\x1A",
         "varo: NODEDIFF.365 gives a bad CRC\nvaro: The nodelist is left as it was\n"},
    };
    for (const Case& c : cases) {
        dir.write("NODEDIFF.365", c.diff);
        EXPECT_EQ(execute({"nodelist", "--apply", dir.file("NODEDIFF.365")}), app::kExitFailed);
        EXPECT_EQ(err.str(), c.error);
        EXPECT_EQ(out.str(), "");
        // Neither a NODELIST.365 nor a partial file may remain; the next case also relies on
        // finding the directory unchanged.
        EXPECT_EQ(files("nodelist"), std::vector<std::string>{"NODELIST.358"});
        EXPECT_EQ(dir.read("nodelist/NODELIST.358"), kList358);
    }
}

// As on the screens a packed list is unpacked beside itself; --apply takes
// a packed diff, unpacked beside itself first; an unpacker that fails says
// why and changes nothing.
TEST_F(NodelistCommandTest, PackedListsAndDiffsAreUnpackedBesideThemselves) {
    // Entry 1 is the one that serves the .Z files here. The options make unzip overwrite without
    // asking and stay quiet.
    config().packers[1].command = "unzip -o -qq";
    dir.write("NODEDIFF.365", nodelist_test::kDiff365);
    // With -m zip moves the files into the archives, so only the packed copies are left and the
    // commands are forced to unpack.
    const std::string packing = "cd " + dir.path() +
                                " && zip -q -j -m NODEDIFF.Z65 NODEDIFF.365"
                                " && cd nodelist && zip -q -j -m NODELIST.Z58 NODELIST.358";
    // The parentheses let the redirection cover the whole chain. The rest of the test depends on
    // the archives, hence ASSERT.
    ASSERT_EQ(std::system(("(" + packing + ") >/dev/null 2>&1").c_str()), 0);

    EXPECT_EQ(execute({"lookup", "--system", "Five"}), app::kExitOk) << err.str();
    EXPECT_EQ(out.str(), "2:240/5\tFive BBS\tKiel\tJohn Paul Smith\tXB\n");
    EXPECT_EQ(err.str(), "");
    EXPECT_EQ(files("nodelist"), (std::vector<std::string>{"NODELIST.358", "NODELIST.Z58"}));
    EXPECT_EQ(dir.read("nodelist/NODELIST.358"), kList358);

    // The lookup has already left NODELIST.358 unpacked; the diff is unpacked by this command and
    // stays beside its archive.
    EXPECT_EQ(execute({"nodelist", "--apply", dir.file("NODEDIFF.Z65")}), app::kExitOk)
        << err.str();
    EXPECT_EQ(out.str(), dir.file("nodelist/NODELIST.365") + "\n");
    EXPECT_EQ(dir.read("NODEDIFF.365"), nodelist_test::kDiff365);
    EXPECT_EQ(dir.read("nodelist/NODELIST.365"), kList365);

    // Removes the unpacked diff and both plain lists, since *.3* matches .358 and .365 but not
    // .Z58. The next command must therefore unpack again.
    const std::string made = dir.file("NODEDIFF.365") + " " + dir.file("nodelist/*.3*");
    ASSERT_EQ(std::system(("rm " + made).c_str()), 0);
    // The command false does nothing and exits with status 1, which stands for any unpacker that
    // fails. The message names the packed list, not the diff.
    config().packers[1].command = "false";
    EXPECT_EQ(execute({"nodelist", "--apply", dir.file("NODEDIFF.Z65")}), app::kExitFailed);
    EXPECT_EQ(err.str(),
              "varo: Unpacking failed: false ended with exit status 1\n"
              "varo: NODELIST.Z58 is not viewed\n"
              "varo: Wrong path to FIDOUSER.LST specified!\n"
              "varo: Automatic name lookup disabled!\n");
    EXPECT_EQ(out.str(), "");
    EXPECT_EQ(files("nodelist"), std::vector<std::string>{"NODELIST.Z58"});
}

TEST_F(NodelistCommandTest, FidouserIsWrittenInBothLayoutsAndReplacesAnOldOne) {
    using userlist_test::line36;
    using userlist_test::line60;
    struct Case {
        std::vector<std::string> layout;
        std::string bytes;
    };
    // The first two cases expect the same bytes, so ulc is the default layout. The option is
    // accepted both as two words and with an equals sign.
    const Case cases[] = {
        {{}, nodelist_test::userlistOf358(line60, true)},
        {{"--layout", "ulc"}, nodelist_test::userlistOf358(line60, true)},
        {{"--layout=goldnode"}, nodelist_test::userlistOf358(line36, false)},
    };
    // Each run must replace the file completely: first this old entry, then the output of the case
    // before.
    dir.write("FIDOUSER.LST", "Old, List                               2:1/1.0\r\n");
    for (const Case& c : cases) {
        std::vector<std::string> words{"nodelist", "--userlist", dir.file("FIDOUSER.LST")};
        words.insert(words.end(), c.layout.begin(), c.layout.end());
        EXPECT_EQ(execute(words), app::kExitOk) << err.str();
        EXPECT_EQ(out.str(), dir.file("FIDOUSER.LST") + "\n");
        EXPECT_EQ(dir.read("FIDOUSER.LST"), c.bytes);
    }
    EXPECT_EQ(execute({"nodelist", "--userlist", dir.file("missing/FIDOUSER.LST")}),
              app::kExitFailed);
    EXPECT_NE(err.str(), "");
    // A missing target directory is an error and is not created on the way.
    EXPECT_FALSE(fs::exists(dir.file("missing")));
}

TEST_F(NodelistCommandTest, BadWordsAreUsageErrorsAndAUserListIsNoNodelist) {
    // In order: no action, two actions, a layout without --userlist, an unknown layout, a surplus
    // word, nothing to look up, a name together with a field, two fields, and a value that is only
    // a blank.
    const std::vector<std::string> usage[] = {
        {"nodelist"},
        {"nodelist", "--apply", "D", "--userlist", "F"},
        {"nodelist", "--apply", "D", "--layout", "ulc"},
        {"nodelist", "--userlist", "F", "--layout", "fancy"},
        {"nodelist", "--userlist", "F", "extra"},
        {"lookup"},
        {"lookup", "smith", "--system", "Five"},
        {"lookup", "--system", "Five", "--place", "Kiel"},
        {"lookup", "--place", " "},
    };
    for (const std::vector<std::string>& words : usage) {
        EXPECT_EQ(execute(words), app::kExitUsage) << words.back();
        EXPECT_NE(err.str().find("Usage: varo"), std::string::npos);
    }
    // The directory now holds both kinds of list and the user list is taken before NODELIST.358,
    // so commands that need a nodelist fail although one is there.
    dir.write("nodelist/FIDOUSER.LST", "Smith, John Paul                         2:240/5.0\r\n");
    EXPECT_EQ(execute({"nodelist", "--userlist", dir.file("OUT.LST")}), app::kExitFailed);
    EXPECT_EQ(err.str(), "varo: The user-list path names no nodelist:\nvaro: " +
                             dir.file("nodelist/FIDOUSER.LST") + "\n");
    EXPECT_EQ(execute({"lookup", "--system", "Five"}), app::kExitFailed);
    EXPECT_EQ(err.str(),
              "varo: --system searches a nodelist only:\nvaro: the user-list path names none\n");
}

TEST_F(NodelistCommandTest, LookupFindsNamesAndAddressesAsInFidouserAndSearchesFields) {
    // The nodelist has "John Paul Smith"; the search runs on the turned form "Smith, John Paul",
    // from its start and without regard to case. Results have the FIDOUSER form, with point .0 in
    // the address.
    EXPECT_EQ(execute({"lookup", "smith, j"}), app::kExitOk) << err.str();
    EXPECT_EQ(out.str(), "Smith, John Paul                                   2:240/5.0\n");
    EXPECT_EQ(execute({"lookup", "17"}), app::kExitOk) << err.str();
    EXPECT_EQ(out.str(), "Miller                                            2:240/17.0\n");
    // The node does exist, as the --address case below shows, but its sysop field is empty and so
    // there is no name to give.
    EXPECT_EQ(execute({"lookup", "1:2/0"}), app::kExitFailed) << "names no sysop";
    EXPECT_EQ(err.str(), "varo: Could not find a name in\nvaro: your current FIDOUSER.LST\n");

    struct Case {
        std::vector<std::string> words;
        std::string lines;
    };
    // Field searches match part of the field in any case, so SEVEN also finds "The Seventeen". The
    // columns are address, system, place, sysop and flags, parted by tabs; an empty field keeps
    // its tab, as in the line for 1:2/0. A node that is down is still listed, see 2:240/20.
    const Case cases[] = {
        {{"--system", "SEVEN"},
         "2:240/17\tThe Seventeen\tLuebeck\tMiller\tMO\n"
         "2:250/7\tSeven Seas\tBremen\tSmith\tXR\n"},
        {{"--place=kiel"},
         "2:240/5\tFive BBS\tKiel\tJohn Paul Smith\tXB\n"
         "2:240/20\tDown BBS\tKiel\tOtto Weber\tCM,XA\n"},
        {{"--sysop", "anna"}, "2:240/1\tHub One\tHamburg\tAnna Smith\tXW\n"},
        {{"--address", "1:2/"},
         "1:2/0\tNet 2\tOttawa\t\t\n"
         "1:2/3\tThird\tOttawa\tAnn Lee\tXC\n"},
    };
    for (const Case& c : cases) {
        std::vector<std::string> words{"lookup"};
        words.insert(words.end(), c.words.begin(), c.words.end());
        EXPECT_EQ(execute(words), app::kExitOk) << err.str();
        EXPECT_EQ(out.str(), c.lines) << c.words.front();
    }
    // Finding nothing counts as a failure, not as empty output with a good exit code, and the
    // message names the field and the text searched for.
    EXPECT_EQ(execute({"lookup", "--place", "Paris"}), app::kExitFailed);
    EXPECT_EQ(err.str(), "varo: No place in the nodelist holds Paris\n");
}

TEST_F(NodelistCommandTest, ARequestToANodeThatTakesNoneIsRefusedUnlessForced) {
    struct Case {
        std::string target;
        std::string warning;  // empty: the node takes requests
    };
    // A node's state is reported ahead of its flags: 2:240/20 carries XA, as the lookup test
    // shows, yet the warning says it is down. A point is judged by its node, so 2:240/17.3 gives
    // the warning for 2:240/17.
    const Case cases[] = {
        {"2:240/5", ""},
        // Private but on the internet: still no file-request flag.
        {"2:240/18", "2:240/18 lists no file-request flag"},
        {"2:240/17", "2:240/17 lists no file-request flag"},
        {"2:240/17.3", "2:240/17 lists no file-request flag"},  // the point's node
        {"2:240/19", "2:240/19 is on hold in the nodelist"},
        {"2:240/20", "2:240/20 is down in the nodelist"},
        {"2:240/99", "2:240/99 is not in the nodelist"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.target);
        // Starts each target with an empty message directory, so the counts below belong to this
        // case alone. It must be created again because files() throws on a missing one.
        fs::remove_all(netmail);
        fs::create_directory(netmail);
        const int code = execute({"request", c.target, "FILES"});
        if (c.warning.empty()) {
            EXPECT_EQ(code, app::kExitOk) << err.str();
            EXPECT_EQ(err.str(), "");
            EXPECT_EQ(files("netmail").size(), 1u);
            continue;
        }
        // A refusal has its own exit code, apart from the one for failures, and leaves no message
        // behind.
        EXPECT_EQ(code, app::kExitRefused);
        EXPECT_EQ(err.str(), "varo: warning: " + c.warning +
                                 "\nvaro: Nothing written; --force requests anyway.\n");
        EXPECT_EQ(out.str(), "");
        EXPECT_TRUE(files("netmail").empty());
        // With --force the warning is still printed, but the exit code is good and exactly one
        // message is written.
        EXPECT_EQ(execute({"request", c.target, "--force", "FILES"}), app::kExitOk);
        EXPECT_EQ(err.str(), "varo: warning: " + c.warning + "\n");
        EXPECT_EQ(files("netmail").size(), 1u);
    }
}

TEST_F(NodelistCommandTest, TheSysopOfARequestComesFromTheNodelist) {
    ASSERT_EQ(execute({"request", "5", "FILES"}), app::kExitOk) << err.str();
    const std::string bytes = dir.read("netmail/" + files("netmail").front());
    // The recipient's name starts at byte 36 of the message. The explicit length of 16 keeps the
    // closing zero in the comparison, 15 characters plus one, so a longer name would not pass.
    EXPECT_EQ(bytes.substr(36, 16), std::string("John Paul Smith\0", 16));
}

}  // namespace
