// Packed nodelists and nodediffs at the screens' start, unpacked by the
// configured unpacker (the real unzip): the list and the diffs placed
// beside their archives once, the newest list indexed; a directory that
// takes no file, and an unpacker that fails.
#include "app/nodelist_unpacker.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "as_nobody.h"
#include "nodelist/nodelist_lists.h"
#include "platform/directory.h"
#include "platform/rundir.h"
#include "ui/keys.h"
#include "userlist/index_screen.h"
#include "userlist/userlist_fixture.h"

namespace {

using nodelist_test::kDiff365;
using nodelist_test::kList358;
using nodelist_test::kList365;

class PackedStartTest : public userlist_test::UserlistTest {
protected:
    void SetUp() override {
        UserlistTest::SetUp();
        config().packers[1].command = "unzip -o -qq";
    }
    // The archive `archive` in the list directory, holding `name` with `bytes`.
    void zip(const std::string& archive, const std::string& name, const std::string& bytes) const {
        dir.write(name, bytes);
        const std::string packing = "cd " + dir.path() + " && zip -q -j -m " + listDir + "/" +
                                    archive + " " + name;
        ASSERT_EQ(std::system(("(" + packing + ") >/dev/null 2>&1").c_str()), 0);
    }
    void start(app::Run& which) {
        const nodelist::Unpacker unpack = app::nodelistUnpacker(which.settings.config, 0);
        userlist::startUserlistOnScreen(which.settings, which.users, which.log, unpack);
    }
    std::vector<std::string> listFiles() const {
        std::vector<std::string> names;
        for (const platform::DirEntry& e : platform::listDirectory(listDir, "*")) {
            names.push_back(e.name);
        }
        return names;
    }
    std::string heldList(const app::Run& which) const {
        return which.users.nodelist ? which.users.nodelist->outcome.path : std::string();
    }
};

TEST_F(PackedStartTest, APackedListAndDiffAreUnpackedBesideOnceAndTheNewestIndexed) {
    zip("NODELIST.Z58", "NODELIST.358", kList358);
    zip("NODEDIFF.Z65", "NODEDIFF.365", kDiff365);
    screen.pushKey(ui::key::kEnter);  // the box naming the new list
    start(run);
    EXPECT_EQ(screen.suspends(), 2) << "one unpacker run for each archive";
    EXPECT_EQ(listFiles(), (std::vector<std::string>{"NODEDIFF.365", "NODEDIFF.Z65", "NODELIST.358",
                                                     "NODELIST.365", "NODELIST.Z58"}));
    EXPECT_EQ(dir.read("nodelist/NODELIST.358"), kList358);
    EXPECT_EQ(dir.read("nodelist/NODEDIFF.365"), kDiff365);
    EXPECT_EQ(dir.read("nodelist/NODELIST.365"), kList365);
    EXPECT_TRUE(screen.sawText("Nodelist updated: NODELIST.365"));
    EXPECT_TRUE(screen.sawText("made from NODEDIFF.365"));
    EXPECT_EQ(heldList(run), listDir + "/NODELIST.365");
    EXPECT_TRUE(run.users.nodelist->index.find({2, 240, 21, 0}).has_value());

    // The next start finds the plain lists: nothing is unpacked, nothing said.
    const std::size_t boxes = screen.screensSeen().size();
    app::Run next;
    next.settings = run.settings;
    start(next);
    EXPECT_EQ(screen.suspends(), 2);
    EXPECT_EQ(screen.screensSeen().size(), boxes);
    EXPECT_EQ(heldList(next), listDir + "/NODELIST.365");
}

// A nodelist directory only readable for us: the list and the diff go into
// the run directory, the new list is made there, and the directory is as
// it was.
TEST_F(PackedStartTest, ADirectoryThatTakesNoFileLeavesTheListsInTheRunDirectory) {
    zip("NODELIST.Z58", "NODELIST.358", kList358);
    zip("NODEDIFF.Z65", "NODEDIFF.365", kDiff365);
    varo_test::runWherePermissionsBind({dir.path(), listDir}, [this] {
        ASSERT_EQ(chmod(listDir.c_str(), 0555), 0);
        // The two notices, and the box naming the new list.
        screen.pushKeys({ui::key::kEnter, ui::key::kEnter, ui::key::kEnter});
        start(run);
        chmod(listDir.c_str(), 0755);
        EXPECT_TRUE(screen.sawText("Could not write NODELIST.358 beside NODELIST.Z58"));
        EXPECT_TRUE(screen.sawText("Could not write NODEDIFF.365 beside NODEDIFF.Z65"));
        EXPECT_TRUE(screen.sawText("Unpacked for this run only - nothing is lost"));
        EXPECT_TRUE(screen.sawText("Nodelist updated: NODELIST.365"));
        EXPECT_EQ(listFiles(), (std::vector<std::string>{"NODEDIFF.Z65", "NODELIST.Z58"}));
        EXPECT_EQ(heldList(run), platform::runDirectory() + "/nodelists/NODELIST.365");
        EXPECT_FALSE(run.users.disabled);
        EXPECT_TRUE(run.users.nodelist->index.find({2, 240, 21, 0}).has_value());
        platform::removeRunDirectory();
    });
}

TEST_F(PackedStartTest, AnUnpackerThatFailsIsToldAndTheLookupIsOff) {
    zip("NODELIST.Z58", "NODELIST.358", kList358);
    struct Case {
        std::string command;
        std::string line1;
        std::string line2;
    };
    const Case cases[] = {
        {"false", "Unpacking failed: false ended with exit status 1", "NODELIST.Z58 is not viewed"},
        {"", "NODELIST.Z58 is a ZIP archive: no unpacker is set",
         "Set its unpacker in Setup, Packer"},
        {"varo-no-such-unpacker -x", "NODELIST.Z58 could not be unpacked",
         "Set its unpacker in Setup, Packer"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.command);
        config().packers[1].command = c.command;
        // The unpacker's start failure on the terminal, the box, the missing list's box.
        screen.pushKeys({'x', 'x', 'x'});
        start(run);
        EXPECT_TRUE(screen.sawText(c.line1));
        EXPECT_TRUE(screen.sawText(c.line2));
        EXPECT_TRUE(screen.sawText("Wrong path to FIDOUSER.LST specified!"));
        EXPECT_TRUE(screen.sawText("Automatic name lookup disabled!"));
        EXPECT_TRUE(run.users.disabled);
        EXPECT_EQ(listFiles(), std::vector<std::string>{"NODELIST.Z58"});
        while (screen.pendingKeys() > 0) screen.readKey(0);
    }
}

}  // namespace
