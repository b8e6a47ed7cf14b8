#include "filelist/list_choice.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "core_fixture.h"
#include "filelist/chosen_list.h"
#include "platform/directory.h"
#include "platform/drives.h"
#include "platform/files.h"
#include "platform/rundir.h"
#include "platform/speaker.h"
#include "settings/config.h"
#include "ui/keys.h"
#include "ui/palette.h"
#include "ui/screen.h"
#include "ui/window.h"

namespace {

using filelist::UnpackSlot;
using ui::key::kDown;
using ui::key::kEnter;
using ui::key::kEsc;

enum Packer { kArc = 0, kZip = 1, kZoo = 2, kLzh = 3, kPak = 4, kArj = 5 };

std::string fixture(const std::string& name) {
    const char* source = std::getenv("VARO_TEST_SOURCE");
    std::ifstream in(
        std::string(source != nullptr ? source : ".") + "/tests/filelist/fixtures/" + name,
        std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

std::string readBytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

// Runs a shell line of the test itself (building archives), quietly.
bool shell(const std::string& line) {
    return std::system(("(" + line + ") >/dev/null 2>&1").c_str()) == 0;
}

// CRC-16 of the ARC family (polynomial 0xA001), which LZH headers carry.
uint16_t crc16(const std::string& data) {
    uint16_t crc = 0;
    for (unsigned char byte : data) {
        crc ^= byte;
        for (int bit = 0; bit < 8; ++bit) crc = (crc & 1) ? (crc >> 1) ^ 0xA001 : crc >> 1;
    }
    return crc;
}

void putLittle(std::string& out, uint32_t value, int bytes) {
    for (int i = 0; i < bytes; ++i) out.push_back(static_cast<char>((value >> (8 * i)) & 0xFF));
}

// One stored (-lh0-) member with a level-0 header: nothing on Debian packs LZH.
std::string lzhMember(const std::string& name, const std::string& data) {
    std::string body = "-lh0-";
    putLittle(body, static_cast<uint32_t>(data.size()), 4);
    putLittle(body, static_cast<uint32_t>(data.size()), 4);
    putLittle(body, 0x1E6B0000, 4);  // 11 March 1995, midnight
    body.push_back(0x20);            // archive attribute
    body.push_back(0);               // header level
    body.push_back(static_cast<char>(name.size()));
    body += name;
    putLittle(body, crc16(data), 2);
    unsigned sum = 0;
    for (unsigned char c : body) sum += c;
    std::string header;
    header.push_back(static_cast<char>(body.size()));
    header.push_back(static_cast<char>(sum & 0xFF));
    return header + body + data;
}

class ListChoiceTest : public varo_test::CoreTest {
protected:
    void SetUp() override {
        CoreTest::SetUp();
        startDirectory = platform::currentDirectory();
        platform::changeDirectory(dir.path());
        keys.recordScreens(true);
    }
    void TearDown() override {
        // Whatever a test left unpacked goes with the test.
        {
            filelist::UnpackDirs leftovers;
            leftovers.use(UnpackSlot::New);
            leftovers.use(UnpackSlot::Old);
        }
        platform::changeDirectory(startDirectory);
        CoreTest::TearDown();
    }

    // The fixture lists, copied into the test's directory under their names.
    void copyFixtures(const std::vector<std::string>& names) {
        for (const std::string& name : names) dir.write(name, fixture(name));
    }
    void setPacker(Packer packer, const std::string& command) {
        config().packers[packer].command = command;
    }
    void requestList() {
        filelist::Browsing along = browsing();
        filelist::requestList(along);
    }
    static std::string unpackDir() { return filelist::unpackDirectory(UnpackSlot::New); }

    std::string startDirectory;
    varo_test::TempDir dir;
};

TEST_F(ListChoiceTest, ArchiveTypesGoByTheFileNamesExtensionInAnyCase) {
    struct Case {
        const char* path;
        int index;
    };
    for (const Case& c :
         {Case{"/lists/NODE.ARC", 0}, Case{"/lists/node.zip", 1}, Case{"NODE.Zoo", 2},
          Case{"a/b/NODE.LZH", 3}, Case{"x.pak", 4}, Case{"/lists/NODE123.ARJ", 5},
          Case{"/lists/NODE.TXT", -1}, Case{"/lists.zip/NODE", -1}, Case{"/lists/NODEZIP", -1},
          Case{"/lists/NODE.ZIP.BAK", -1}, Case{"/lists/ZIP", -1}, Case{"/lists/NODE.ZIPX", -1}}) {
        EXPECT_EQ(filelist::packerIndexOf(c.path), c.index) << c.path;
    }
}

// Each archive type with the real unpacker of the README; the one file in it
// comes back from the unpack directory, and the working directory is the same.
TEST_F(ListChoiceTest, RealUnpackersOfEveryType) {
    copyFixtures({"NODE123.TXT"});
    ASSERT_TRUE(shell("zip -q -j NODE123.ZIP NODE123.TXT"));
    ASSERT_TRUE(shell("zip -q -j NODE123.ZOO NODE123.TXT"));  // unar goes by the contents
    ASSERT_TRUE(shell("arj a -e NODE123.ARJ NODE123.TXT"));
    ASSERT_TRUE(shell("arc a NODE123.ARC NODE123.TXT && cp NODE123.ARC NODE123.PAK"));
    dir.write("NODE123.LZH", lzhMember("NODE123.TXT", fixture("NODE123.TXT")) + '\0');
    struct Case {
        const char* archive;
        const char* command;
        const char* unpackedName;
    };
    for (const Case& c : {Case{"NODE123.ZIP", "unzip -o -qq", "NODE123.TXT"},
                          Case{"NODE123.ARJ", "arj e -y", "NODE123.TXT"},
                          Case{"NODE123.ARC", "nomarch", "node123.txt"},
                          Case{"NODE123.PAK", "nomarch", "node123.txt"},
                          Case{"NODE123.LZH", "lha xfi", "node123.txt"},
                          Case{"NODE123.ZOO", "unar -q -f -D", "NODE123.TXT"}}) {
        const std::string path =
            filelist::unpackList(UnpackSlot::New, dir.file(c.archive), c.command);
        EXPECT_EQ(path, platform::joinPath(unpackDir(), c.unpackedName)) << c.archive;
        EXPECT_EQ(readBytes(path), fixture("NODE123.TXT")) << c.archive;
        EXPECT_EQ(platform::currentDirectory(), dir.path());
        platform::removeTree(unpackDir());
    }
    EXPECT_NE(keys.plainOutput().find(std::string(14, '\xB0') + " VARO 1.40 extracting list " +
                                      std::string(14, '\xB0') + "\n\n"),
              std::string::npos);
    EXPECT_EQ(keys.suspends(), 6);
    EXPECT_FALSE(keys.suspended());
}

// Each word of the command is an argument of its own and the archive's path
// comes last; the unpacker runs inside the unpack directory.
TEST_F(ListChoiceTest, CommandWordsAndWorkingDirectoryOfTheUnpacker) {
    dir.write("show.sh",
              "#!/bin/sh\nfor a in \"$@\"; do echo \"[$a]\"; done > \"$(pwd)/ARGS.TXT\"\n");
    ASSERT_TRUE(shell("chmod +x " + dir.file("show.sh")));
    const std::string path = filelist::unpackList(UnpackSlot::New, "LISTS.ZIP",
                                                  " " + dir.file("show.sh") + "  -o  -x;rm  ");
    EXPECT_EQ(path, platform::joinPath(unpackDir(), "ARGS.TXT"));
    EXPECT_EQ(readBytes(path), "[-o]\n[-x;rm]\n[" + dir.file("LISTS.ZIP") + "]\n");
}

TEST_F(ListChoiceTest, UnpackerThatCannotBeStarted) {
    struct Case {
        std::string command;
        std::string text;
    };
    dir.write("noexec", "not a program");
    for (const Case& c : {Case{"varo-no-such-unpacker -x",
                               "ERROR: varo-no-such-unpacker not found in current "
                               "directory,\n       or in any PATH directory.\n"},
                          Case{"", "ERROR:  not found in current directory,\n"},
                          Case{dir.file("noexec") + " -x",
                               "ERROR: #13 trying to execute " + dir.file("noexec") + " -x\n"}}) {
        keys.pushKey('x');  // the key that closes the message
        platform::resetBeepCount();
        EXPECT_EQ(filelist::unpackList(UnpackSlot::New, dir.file("A.ZIP"), c.command), "");
        EXPECT_NE(keys.plainOutput().find(c.text), std::string::npos) << keys.plainOutput();
        EXPECT_EQ(platform::beepCount(), 1);
        EXPECT_EQ(keys.pendingKeys(), 0u);
        EXPECT_EQ(platform::currentDirectory(), dir.path());
    }
}

TEST_F(ListChoiceTest, ThreeFilesUnpackedAskWhichOne) {
    copyFixtures({"NODE123.TXT", "README.TXT", "EXTRA.TXT"});
    ASSERT_TRUE(shell("zip -q -j THREE.ZIP NODE123.TXT README.TXT EXTRA.TXT"));
    setPacker(kZip, "unzip -o -qq");
    // The picker lists "..", EXTRA.TXT, NODE123.TXT, README.TXT.
    keys.pushKeys({kDown, kDown, kEnter});
    const std::string path = filelist::unpackList(UnpackSlot::New, dir.file("THREE.ZIP"),
                                                  config().packers[kZip].command);
    EXPECT_EQ(path, platform::joinPath(unpackDir(), "NODE123.TXT"));
    EXPECT_TRUE(keys.sawText(" De-compressed more than one"));
    EXPECT_TRUE(keys.sawText(" file to teporary directory!"));
    EXPECT_TRUE(keys.sawText(" Please select a file..."));
    EXPECT_FALSE(keys.sawText("ENTER-Select"));

    keys.pushKey(kEsc);
    EXPECT_EQ(filelist::unpackList(UnpackSlot::New, dir.file("THREE.ZIP"), "unzip -o -qq"), "");
}

TEST_F(ListChoiceTest, MembersNeverLandOutsideTheUnpackDirectory) {
    // A real unpacker given "../" names.
    dir.write("ESCAPE.LZH", lzhMember("../ESCAPE.TXT", "bad\r\n") +
                                lzhMember("../../ESCAPE2.TXT", "bad\r\n") +
                                lzhMember("LIST.TXT", "ok\r\n") + '\0');
    keys.pushKeys({kEsc});
    filelist::unpackList(UnpackSlot::New, dir.file("ESCAPE.LZH"), "lha xf");
    EXPECT_EQ(platform::findNameNoCase(platform::runDirectory(), "ESCAPE.TXT"), "");
    EXPECT_EQ(platform::findNameNoCase(platform::tempDirectory(), "ESCAPE2.TXT"), "");

    // An unpacker that writes beside its directory anyway.
    dir.write("bad.sh", "#!/bin/sh\necho bad > ../ESCAPED.TXT\necho ok > LIST.TXT\n");
    ASSERT_TRUE(shell("chmod +x " + dir.file("bad.sh")));
    keys.pushKey('x');
    EXPECT_EQ(filelist::unpackList(UnpackSlot::New, dir.file("A.ZIP"), dir.file("bad.sh")), "");
    EXPECT_FALSE(platform::fileExists(platform::joinPath(platform::runDirectory(), "ESCAPED.TXT")));
    EXPECT_TRUE(keys.sawText("The archive unpacked files outside its directory!"));
    EXPECT_TRUE(platform::fileExists(unpackDir()));  // left for its owner to remove
}

// Choosing a ZIP list from the remembered directory: unpacked, viewed with the
// archive's name in the caption, and the unpack directory gone afterwards.
TEST_F(ListChoiceTest, RequestListUnpacksViewsAndCleansUp) {
    copyFixtures({"NODE123.TXT"});
    ASSERT_TRUE(shell("zip -q -j NODE123.ZIP NODE123.TXT && rm NODE123.TXT"));
    setPacker(kZip, "unzip -o -qq");
    run.chosen.pickerMask = dir.file("*.*");
    // Use the previous path; ".." then NODE123.ZIP; in the viewer a key that
    // is not Esc while it loads (Home), then Esc.
    keys.pushKeys({'Y', kDown, kEnter, ui::key::kHome, kEsc});
    requestList();
    EXPECT_TRUE(keys.sawText("Use previous path [Y,n] "));
    EXPECT_TRUE(keys.sawText(" Select Filelist to request from!"));
    EXPECT_TRUE(keys.sawText("[ Filelist: NODE123.ZIP ]"));
    EXPECT_TRUE(keys.sawText("PKZ204G.EXE   202574  02-01-93  PKZIP 2.04g, the packer"));
    EXPECT_EQ(run.chosen.listName, "NODE123.ZIP");
    EXPECT_EQ(run.chosen.pickerMask, dir.file("*.*"));
    EXPECT_EQ(run.chosen.listPath, platform::joinPath(unpackDir(), "NODE123.TXT"));
    EXPECT_FALSE(platform::fileExists(unpackDir()));
    EXPECT_EQ(platform::currentDirectory(), dir.path());
    EXPECT_EQ(keys.pendingKeys(), 0u);
}

// Esc while the unpacked list loads: no viewing, no dialog, and the unpack
// directory goes all the same.
TEST_F(ListChoiceTest, AnAbandonedLoadOfAnUnpackedListLeavesNoDirectory) {
    copyFixtures({"NODE123.TXT"});
    ASSERT_TRUE(shell("zip -q -j NODE123.ZIP NODE123.TXT && rm NODE123.TXT"));
    setPacker(kZip, "unzip -o -qq");
    run.chosen.pickerMask = dir.file("*.*");
    keys.pushKeys({'Y', kDown, kEnter, kEsc});
    requestList();
    EXPECT_EQ(run.chosen.listPath, platform::joinPath(unpackDir(), "NODE123.TXT"));
    EXPECT_FALSE(keys.sawText("[ Filelist: NODE123.ZIP ]"));
    EXPECT_FALSE(keys.sawText("Edit and send request message"));
    EXPECT_FALSE(platform::fileExists(unpackDir()));
    EXPECT_EQ(platform::currentDirectory(), dir.path());
    EXPECT_EQ(keys.pendingKeys(), 0u);
}

TEST_F(ListChoiceTest, PlainListIsViewedDirectlyWithoutUnpackDirectory) {
    copyFixtures({"NODE123.TXT"});
    dir.write("NODE.zip.txt", "not an archive\r\n");
    setPacker(kZip, "varo-no-such-unpacker");
    run.chosen.pickerMask = dir.file("*.*");
    keys.pushKeys({'Y', kDown, kDown, kEnter, ui::key::kHome, kEsc});
    requestList();
    EXPECT_TRUE(keys.sawText("[ Filelist: NODE123.TXT ]"));
    EXPECT_EQ(run.chosen.listPath, dir.file("NODE123.TXT"));
    EXPECT_EQ(keys.suspends(), 0);
    EXPECT_FALSE(platform::fileExists(unpackDir()));
}

TEST_F(ListChoiceTest, FailedUnpackOrAnEmptyArchiveLeavesNoDirectory) {
    dir.write("A.ZIP", "");
    setPacker(kZip, "varo-no-such-unpacker");
    run.chosen.pickerMask = dir.file("*.*");
    keys.pushKeys({'Y', kDown, kEnter, 'x'});
    requestList();
    EXPECT_NE(keys.plainOutput().find("varo-no-such-unpacker not found"), std::string::npos);
    EXPECT_FALSE(platform::fileExists(unpackDir()));
    EXPECT_FALSE(keys.sawText("[ Filelist:"));

    // Only a subdirectory in the archive: no list to open.
    ASSERT_TRUE(shell("rm A.ZIP && mkdir SUB && echo x > SUB/LIST.TXT && zip -q -r A.ZIP SUB"));
    setPacker(kZip, "unzip -o -qq");
    keys.pushKeys({'Y', kDown, kDown, kEnter, 'x'});
    requestList();
    EXPECT_TRUE(keys.sawText("Could not open Request List!"));
    EXPECT_FALSE(platform::fileExists(unpackDir()));
    EXPECT_EQ(keys.pendingKeys(), 0u);
}

TEST_F(ListChoiceTest, WithoutPreviousPathTheDriveListComesFirst) {
    const platform::DriveList drives = platform::listDrives();
    // Esc in the drive list: back, nothing else happens.
    keys.pushKey(kEsc);
    requestList();
    EXPECT_EQ(platform::currentDirectory(), dir.path());
    EXPECT_EQ(ui::activeWindow(), ui::kNoWindow);
    EXPECT_FALSE(keys.sawText("Use previous path"));

    // Enter takes the drive under the bar, the one holding the directory:
    // the working directory stays, as a DOS drive keeps its own.
    keys.pushKey(kEnter);
    EXPECT_TRUE(filelist::chooseDrive());
    EXPECT_EQ(platform::currentDirectory(), dir.path());

    // The first choice of a run: the picker starts in the working directory.
    keys.pushKeys({kEnter, kEsc});
    requestList();
    EXPECT_TRUE(keys.sawText("[ " + dir.path() + " ]"));

    // A previous path declined: the drive list again, then the picker there.
    run.chosen.pickerMask = "/*.*";
    keys.pushKeys({'n', kEnter, kEsc});
    requestList();
    EXPECT_TRUE(keys.sawText("[ " + dir.path() + " ]"));
    EXPECT_EQ(platform::currentDirectory(), dir.path());
}

TEST_F(ListChoiceTest, DriveListLooks) {
    platform::changeDirectory("/");
    EXPECT_THROW(filelist::chooseDrive(), ui::KeysExhausted);  // the list stays open
    // Double top and bottom, single sides, black on grey from row 10, column 5;
    // "/" first, under the black-on-cyan bar as the current directory's drive.
    EXPECT_EQ(textAt(10, 5, 1), "\xD5");
    EXPECT_EQ(attrAt(10, 5), ui::kAttrDriveList);
    EXPECT_EQ(textAt(11, 6, 2), " /");
    EXPECT_EQ(attrAt(11, 6), ui::kAttrDriveBar);
    EXPECT_FALSE(ui::cursorVisible());
}

}  // namespace
