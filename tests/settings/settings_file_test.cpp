/*
 * Exercises reading and writing VARO.SYS in a temporary directory. A test puts a file there,
 * encoded by the codec or patched byte by byte, calls a read, write or flag save, and compares the
 * result, the config in memory and the raw bytes on disk. A full settings image takes 1500 bytes;
 * what follows it is the index region, which a read loads into indexRegion and a write must carry
 * over. config() reaches the same config as run.settings, so tests that need an independent copy
 * build their own Settings with just a path.
 */
#include "settings/settings_file.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/stat.h>

#include <csignal>
#include <string>
#include <vector>

#include "app/menu_tags.h"
#include "app/status_items.h"
#include "as_nobody.h"
#include "platform/directory.h"
#include "platform/files.h"
#include "same_settings.h"
#include "settings/config.h"
#include "settings_fixture.h"

namespace {

using settings_test::expectSameSettings;
using ::testing::HasSubstr;

// Copies byte for byte, so zeros and values above 0x7F survive and whole images can be compared or
// cut with substr.
std::string asText(const std::vector<uint8_t>& bytes) { return {bytes.begin(), bytes.end()}; }

// Writes past `bytes` fail with EFBIG, as on a full disk (root included).
class FileSizeLimit {
public:
    // Lowers only the soft limit: an unprivileged process may raise that again up to the hard
    // limit, which the destructor relies on.
    explicit FileSizeLimit(rlim_t bytes) {
        getrlimit(RLIMIT_FSIZE, &old_);
        rlimit limit = old_;
        limit.rlim_cur = bytes;
        setrlimit(RLIMIT_FSIZE, &limit);
        // The default action of SIGXFSZ ends the process; ignored, the oversized write returns an
        // error that the code under test can handle.
        oldHandler_ = std::signal(SIGXFSZ, SIG_IGN);
    }
    // Limit and signal handler belong to the whole process, so an object of this class should live
    // just around the write meant to fail.
    ~FileSizeLimit() {
        setrlimit(RLIMIT_FSIZE, &old_);
        std::signal(SIGXFSZ, oldHandler_);
    }

private:
    rlimit old_{};
    void (*oldHandler_)(int) = nullptr;
};

class SettingsFileTest : public settings_test::SettingsTest {
protected:
    // A settings file written from `c` by the codec, with `tail` after it.
    void writeFile(const settings::Config& c, const std::string& tail = "") {
        // The image is 1500 bytes long, so `tail` starts at offset 1500, where a read begins the
        // index region.
        dir.write("VARO.SYS", asText(settings::encodeSettings(c)) + tail);
    }
};

// A file is readable from 1000 bytes on, although a full image has 1500: 999 bytes give TooShort,
// 1000 give Read. Any result other than Read must leave both the config and the index region as
// they were.
TEST_F(SettingsFileTest, ReadGivesItsResultAndChangesNothingUnlessRead) {
    settings::Config stored = config();
    stored.sysopName = "Stored Name";
    const std::string image = asText(settings::encodeSettings(stored));
    struct Case {
        const char* what;
        std::function<void()> prepare;
        settings::SettingsRead result;
    };
    const Case cases[] = {
        {"missing", [] {}, settings::SettingsRead::Missing},
        {"a directory", [&] { platform::makeDirectory(dir.file("VARO.SYS")); },
         settings::SettingsRead::Missing},
        {"999 bytes", [&] { dir.write("VARO.SYS", image.substr(0, 999)); },
         settings::SettingsRead::TooShort},
        {"1000 bytes", [&] { dir.write("VARO.SYS", image.substr(0, 1000)); },
         settings::SettingsRead::Read},
    };
    for (const Case& c : cases) {
        // Clears what the case before left, file or directory, so that each case starts with
        // nothing at the path.
        platform::removeTree(dir.file("VARO.SYS"));
        run.settings.config = settings::defaultConfig();
        // A marker that tells "left alone" from "emptied": a 1000-byte file has no bytes past
        // 1500, so a successful read must replace "old" with nothing.
        run.settings.indexRegion = {'o', 'l', 'd'};
        c.prepare();
        EXPECT_EQ(settings::readSettings(run.settings), c.result) << c.what;
        const bool read = c.result == settings::SettingsRead::Read;
        EXPECT_EQ(config().sysopName, read ? "Stored Name" : settings::kBuiltInSysopName) << c.what;
        EXPECT_EQ(asText(run.settings.indexRegion), read ? "" : "old") << c.what;
    }
}

TEST_F(SettingsFileTest, ReadMatchesTheStatusTexts) {
    struct Case {
        uint16_t stored;
        uint8_t rescan;
        uint16_t flags;
        const char* crash;
        const char* hold;
        const char* direct;
        const char* rescanText;
    };
    // In these words 0x0002 goes with Crash, 0x0200 with Hold and 0x0400 with Direct. A stored
    // zero comes back as 0x0983, the word with Crash alone. In the last case 0x0B83 has both
    // 0x0002 and 0x0200; the read drops 0x0200, which again gives 0x0983.
    const Case cases[] = {
        {0x0000, 1, 0x0983, "Crash    YES", "Hold     NO ", "Direct   NO ", "Rescan   YES"},
        {0x0B81, 1, 0x0B81, "Crash    NO ", "Hold     YES", "Direct   NO ", "Rescan   YES"},
        {0x0D83, 0, 0x0D83, "Crash    YES", "Hold     NO ", "Direct   YES", "Rescan   NO "},
        // Crash and Hold together would lock both items: Crash wins.
        {0x0B83, 1, 0x0983, "Crash    YES", "Hold     NO ", "Direct   NO ", "Rescan   YES"},
    };
    for (const Case& c : cases) {
        settings::Config stored = config();
        stored.rescanEnabled = c.rescan;
        std::vector<uint8_t> image = settings::encodeSettings(stored);
        // Patched into the finished image, low byte first, so the read meets exactly this word:
        // 0x0B81 puts 0x81 at 242 and 0x0B at 243.
        image[242] = c.stored & 0xFF;
        image[243] = c.stored >> 8;
        dir.write("VARO.SYS", asText(image));
        settings::Settings read{.path = run.settings.path};
        ASSERT_EQ(settings::readSettings(read), settings::SettingsRead::Read);
        app::StatusTexts texts;
        app::syncStatusTexts(texts, read.config);
        EXPECT_EQ(read.config.statusFlags, c.flags);
        EXPECT_EQ(app::statusText(texts, app::MenuTag::Crash), c.crash);
        EXPECT_EQ(app::statusText(texts, app::MenuTag::Hold), c.hold);
        EXPECT_EQ(app::statusText(texts, app::MenuTag::Direct), c.direct);
        EXPECT_EQ(app::statusText(texts, app::MenuTag::Rescan), c.rescanText);
    }
}

TEST_F(SettingsFileTest, AnyContentReadsWithoutHarm) {
    std::string noise;
    // 7919 leaves 239 modulo 256, an odd step, so the noise runs through all 256 byte values
    // before it repeats. Its 1700 bytes also reach past the settings.
    for (int i = 0; i < 1700; ++i) noise += static_cast<char>((i * 7919) % 256);
    for (const std::string& content : {noise, std::string(1200, 'z'), std::string(1000, '\0')}) {
        dir.write("VARO.SYS", content);
        settings::Settings read{.path = run.settings.path};
        EXPECT_EQ(settings::readSettings(read), settings::SettingsRead::Read);
        EXPECT_LE(read.config.sysopName.size(), settings::kSysopNameCap);
        EXPECT_FALSE(read.config.swapPath.empty());
        // Expected sizes are 200 for the 1700 bytes of noise and 0 for the other two. The
        // comparison comes first because size() is unsigned and 1200 - 1500 would wrap around.
        EXPECT_EQ(read.indexRegion.size(), content.size() > 1500 ? content.size() - 1500 : 0);
    }
}

TEST_F(SettingsFileTest, ReadTakesTheBytesAfterTheSettingsAsTheIndexRegion) {
    const std::string image = asText(settings::encodeSettings(config()));
    // The length is given because the literal holds a zero byte, at which the string would
    // otherwise end after "IDX".
    const std::string index("IDX\0\x01\xFF\n", 7);
    const struct {
        const char* what;
        std::string file;
        std::string region;
    } cases[] = {
        {"an index after the settings", image + index, index},
        {"one byte after them", image + "x", "x"},
        {"exactly the settings", image, ""},
        {"a shorter file of an older release", image.substr(0, 1200), ""},
    };
    for (const auto& c : cases) {
        dir.write("VARO.SYS", c.file);
        // Without this marker the two cases that expect an empty region could not show that the
        // read emptied it.
        run.settings.indexRegion = {'o', 'l', 'd'};
        ASSERT_EQ(settings::readSettings(run.settings), settings::SettingsRead::Read) << c.what;
        EXPECT_EQ(asText(run.settings.indexRegion), c.region) << c.what;
    }
}

// The region in memory must follow the file: it changes when a write succeeds and stays when one
// fails. Going from 400 bytes to 3 also shows that the old tail is dropped, not just overwritten
// at its start.
TEST_F(SettingsFileTest, WriteWithANewRegionKeepsItInTheSettings) {
    writeFile(config(), std::string(400, 'i'));
    ASSERT_EQ(settings::readSettings(run.settings), settings::SettingsRead::Read);
    ASSERT_TRUE(settings::writeSettingsWith(run.settings, {'n', 'e', 'w'}));
    EXPECT_EQ(settingsBytes().substr(1500), "new");
    EXPECT_EQ(asText(run.settings.indexRegion), "new");

    // A plain write keeps what the file holds now.
    ASSERT_TRUE(settings::writeSettings(run.settings));
    EXPECT_EQ(settingsBytes().substr(1500), "new");
    EXPECT_EQ(asText(run.settings.indexRegion), "new");

    // A region that could not be written is not taken for the file's.
    platform::removeTree(dir.file("VARO.SYS"));
    // A directory at the path makes the next write fail, so "lost" must not replace "new" in
    // memory.
    platform::makeDirectory(dir.file("VARO.SYS"));
    EXPECT_FALSE(settings::writeSettingsWith(run.settings, {'l', 'o', 's', 't'}));
    EXPECT_EQ(asText(run.settings.indexRegion), "new");
}

TEST_F(SettingsFileTest, TwoReadsOfOneFileShareNothing) {
    settings::Config stored = config();
    stored.sysopName = "Stored Name";
    stored.ownAddress = "2:240/5";
    stored.filelists[0] = {"/lists/FILES.TXT", "BOSS"};
    stored.mailerType = "Binkley";
    writeFile(stored, "INDEX");

    settings::Settings first{.path = run.settings.path};
    settings::Settings second{.path = run.settings.path};
    ASSERT_EQ(settings::readSettings(first), settings::SettingsRead::Read);
    ASSERT_EQ(settings::readSettings(second), settings::SettingsRead::Read);
    expectSameSettings(first.config, second.config);
    EXPECT_EQ(first.config.sysopName, "Stored Name");
    EXPECT_EQ(first.config.filelists[0].alias, "BOSS");

    // Changes a plain string, a string inside an array element and the byte vector, since a buffer
    // shared at any of these depths would show up in `second`.
    first.config.sysopName = "Changed";
    first.config.filelists[0].path.clear();
    first.indexRegion.clear();
    EXPECT_EQ(second.config.sysopName, "Stored Name");
    EXPECT_EQ(second.config.filelists[0].path, "/lists/FILES.TXT");
    EXPECT_EQ(asText(second.indexRegion), "INDEX");

    // Another file read into a third leaves the first two as they are.
    stored.sysopName = "Other Name";
    dir.write("OTHER.SYS", asText(settings::encodeSettings(stored)));
    settings::Settings third{.path = dir.file("OTHER.SYS")};
    ASSERT_EQ(settings::readSettings(third), settings::SettingsRead::Read);
    EXPECT_EQ(third.config.sysopName, "Other Name");
    EXPECT_EQ(first.config.sysopName, "Changed");
    EXPECT_EQ(second.config.sysopName, "Stored Name");
    EXPECT_EQ(config().sysopName, settings::kBuiltInSysopName);  // the run's own untouched
}

TEST_F(SettingsFileTest, ALongLineIsCutToItsFieldBeforeItIsTrimmed) {
    std::vector<uint8_t> image = settings::encodeSettings(config());
    // "/net" and 47 blanks fill 51 characters, so "xyz" starts at offset 51 of the line, beyond
    // the field. Cutting first leaves "/net" with trailing blanks, which the trim removes.
    // Trimming first would find "xyz" at the end and keep the blanks before it.
    const std::string line = "/net" + std::string(47, ' ') + "xyz\n";
    // Overwrites 55 bytes in place from offset 60, where the netmail path is stored; the image
    // keeps its size.
    std::copy(line.begin(), line.end(), image.begin() + 60);
    dir.write("VARO.SYS", asText(image));
    ASSERT_EQ(settings::readSettings(run.settings), settings::SettingsRead::Read);
    EXPECT_EQ(config().netmailPath, "/net");
}

TEST_F(SettingsFileTest, AFileWeMayNotReplaceIsReadButNotSaved) {
    config().sysopName = "Stored Name";
    writeFile(config(), "");
    const std::string old = settingsBytes();
    for (const char* what : {"file", "directory"}) {
        // The first pass has a read-only file in a directory its owner may write to, the second a
        // writable file in a directory closed to writing. Either one alone must give ReadOnly and
        // a refused save.
        chmod(dir.path().c_str(), std::string(what) == "file" ? 0755 : 0555);
        chmod(dir.file("VARO.SYS").c_str(), std::string(what) == "file" ? 0444 : 0644);
        SCOPED_TRACE(what);
        // As an ordinary user, since root may write anything.
        varo_test::runWherePermissionsBind({}, [&] {
            settings::Settings read{.path = run.settings.path};
            // ReadOnly still fills the config, unlike Missing and TooShort.
            EXPECT_EQ(settings::readSettings(read), settings::SettingsRead::ReadOnly);
            EXPECT_EQ(read.config.sysopName, "Stored Name");
            EXPECT_FALSE(settings::writeSettings(read));
        });
        EXPECT_EQ(settingsBytes(), old) << what;
    }
    // An ordinary user cannot remove entries from a 0555 directory, so write permission has to be
    // back before the temporary directory is cleared away.
    chmod(dir.path().c_str(), 0700);
}

TEST_F(SettingsFileTest, WriteIsTheFullImageAndReadsBack) {
    config().netmailPath = "/var/spool/ftn/Netmail";
    config().filelists[4] = {"  /lists/Nodes.zip ", "NODES"};
    config().mailerType = "Binkley   ";
    config().rescanCommand = "binkd -p";
    ASSERT_TRUE(settings::writeSettings(run.settings));
    EXPECT_EQ(config().filelists[4].path, "/lists/Nodes.zip");  // trimmed in place
    // Encodes the config again after the save has trimmed it, so memory and file must agree byte
    // for byte.
    EXPECT_EQ(settingsBytes(), asText(settings::encodeSettings(config())));
    EXPECT_EQ(settingsBytes().size(), 1500u);

    settings::Settings read{.path = run.settings.path};
    ASSERT_EQ(settings::readSettings(read), settings::SettingsRead::Read);
    EXPECT_EQ(read.config.netmailPath, "/var/spool/ftn/Netmail");
    // Entry 4 comes back as entry 0: the file holds the used entries without the gaps before them,
    // while the config that was saved keeps its entry at 4.
    EXPECT_EQ(read.config.filelists[0].path, "/lists/Nodes.zip");
    EXPECT_EQ(read.config.filelists[0].alias, "NODES");
    EXPECT_EQ(read.config.rescanCommand, "binkd -p");
}

TEST_F(SettingsFileTest, WriteKeepsTheUserListIndexAndItsStamp) {
    const std::string index(400, 'i');
    writeFile(config(), index);
    config().userlistPath = "/var/lib/nodelist";
    config().userlistStamp = 0x4321;
    // No read comes before this in the test, so the write itself has to take the 400 index bytes
    // from the file, put them after the new image and leave them in indexRegion: 1500 + 400 =
    // 1900.
    ASSERT_TRUE(settings::writeSettings(run.settings));
    const std::string bytes = settingsBytes();
    ASSERT_EQ(bytes.size(), 1900u);
    // The stamp 0x4321 is stored low byte first at offset 350.
    EXPECT_EQ(bytes.substr(350, 2), "\x21\x43");
    EXPECT_EQ(bytes.substr(1500), index);
    EXPECT_EQ(asText(run.settings.indexRegion), index);
}

TEST_F(SettingsFileTest, FailedWriteKeepsTheOldFile) {
    config().sysopName = "Old Name";
    writeFile(config(), std::string(200, 'i'));
    const std::string old = settingsBytes();
    config().sysopName = "New Name";
    {
        // The new file would need 1500 + 200 = 1700 bytes, so writing breaks off partway. The
        // block ends the limit before the checks below run.
        FileSizeLimit limit(1000);
        EXPECT_FALSE(settings::writeSettings(run.settings));
    }
    EXPECT_EQ(settingsBytes(), old);
    // The one entry is VARO.SYS itself; a partly written temporary file would be a second.
    EXPECT_EQ(platform::listDirectory(dir.path(), "*").size(), 1u);  // no leftover
    EXPECT_EQ(config().sysopName, "New Name");                       // still in memory
}

TEST_F(SettingsFileTest, FailedWriteOverADirectoryLeavesIt) {
    platform::makeDirectory(dir.file("VARO.SYS"));
    EXPECT_FALSE(settings::writeSettings(run.settings));
    EXPECT_TRUE(platform::isDirectory(dir.file("VARO.SYS")));
}

// Only the four bytes at 242 to 245 may change, plus the rescan line when the mailer is Binkley
// and rescan is on. The expected image is the old file with those bytes patched, so a stray write
// elsewhere shows up.
TEST_F(SettingsFileTest, FlagSaveChangesOnlyItsBytes) {
    struct Case {
        const char* mailer;
        uint8_t rescan;
        bool rescanLineWritten;
    };
    const Case cases[] = {{"Binkley   ", 1, true}, {"Frontdoor", 1, false}, {"Binkley", 0, false}};
    for (const Case& c : cases) {
        config() = settings::defaultConfig();
        config().mailerType = c.mailer;
        config().rescanCommand = "binkd -p -q /etc/binkd.conf";
        std::string index;
        for (int i = 0; i < 300; ++i) index += static_cast<char>(i * 31);
        writeFile(config(), index);
        std::string expected = settingsBytes();

        config().statusFlags = 0x0F81;
        config().rescanEnabled = c.rescan;
        config().thanksEnabled = 0;
        config().rescanCommand = "bk -r";
        config().sysopName = "Not Saved Here";
        // The message box waits for a key that was never queued, which ends the call; the file
        // must have been written by then.
        const std::string screen = screenWhenWaiting([&] { app::saveFlagsItem(run.settings); });
        EXPECT_THAT(screen, HasSubstr("Flags saved succesfully!"));

        expected[242] = '\x81';
        expected[243] = '\x0F';
        expected[244] = static_cast<char>(c.rescan);
        expected[245] = '\0';
        // Replaces six bytes and no more: "binkd " becomes "bk -r" with its line end, and the rest
        // of the longer old command stays behind it. The line end is what closes the shorter
        // command.
        if (c.rescanLineWritten) expected.replace(1296, 6, "bk -r\n");
        EXPECT_EQ(settingsBytes(), expected) << c.mailer;
    }
}

TEST_F(SettingsFileTest, FlagSaveRefusesAMissingOrShortFile) {
    for (bool present : {false, true}) {
        if (present) dir.write("VARO.SYS", std::string(900, 'x'));
        const std::string screen = screenWhenWaiting([&] { app::saveFlagsItem(run.settings); });
        EXPECT_THAT(screen, HasSubstr("Error occured saving flags!"));
        EXPECT_THAT(screen, HasSubstr("Check your VARO.SYS"));
        // A flag save patches an existing file; it must neither create a missing one nor fill up a
        // short one.
        EXPECT_EQ(platform::fileExists(dir.file("VARO.SYS")), present);
        if (present) {
            EXPECT_EQ(settingsBytes(), std::string(900, 'x'));
        }
    }
}

}  // namespace
