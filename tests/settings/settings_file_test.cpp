#include "settings/settings_file.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/stat.h>

#include <csignal>
#include <string>
#include <vector>

#include "platform/directory.h"
#include "platform/files.h"
#include "settings/config.h"
#include "settings/status_flags.h"
#include "as_nobody.h"
#include "settings_fixture.h"

namespace {

using settings::config;
using ::testing::HasSubstr;

std::string asText(const std::vector<uint8_t>& bytes) { return {bytes.begin(), bytes.end()}; }

// Writes past `bytes` fail with EFBIG, as on a full disk (root included).
class FileSizeLimit {
public:
    explicit FileSizeLimit(rlim_t bytes) {
        getrlimit(RLIMIT_FSIZE, &old_);
        rlimit limit = old_;
        limit.rlim_cur = bytes;
        setrlimit(RLIMIT_FSIZE, &limit);
        oldHandler_ = std::signal(SIGXFSZ, SIG_IGN);
    }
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
        dir.write("VARO.SYS", asText(settings::encodeSettings(c)) + tail);
    }
};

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
        platform::removeTree(dir.file("VARO.SYS"));
        settings::resetConfig();
        c.prepare();
        EXPECT_EQ(settings::readSettings(), c.result) << c.what;
        EXPECT_EQ(config().sysopName, c.result == settings::SettingsRead::Read
                                          ? "Stored Name"
                                          : settings::kBuiltInSysopName)
            << c.what;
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
        image[242] = c.stored & 0xFF;
        image[243] = c.stored >> 8;
        dir.write("VARO.SYS", asText(image));
        settings::resetStatusTexts();
        ASSERT_EQ(settings::readSettings(), settings::SettingsRead::Read);
        settings::syncStatusTexts();
        EXPECT_EQ(config().statusFlags, c.flags);
        EXPECT_EQ(settings::statusText(app::MenuTag::Crash), c.crash);
        EXPECT_EQ(settings::statusText(app::MenuTag::Hold), c.hold);
        EXPECT_EQ(settings::statusText(app::MenuTag::Direct), c.direct);
        EXPECT_EQ(settings::statusText(app::MenuTag::Rescan), c.rescanText);
    }
}

TEST_F(SettingsFileTest, AnyContentReadsWithoutHarm) {
    std::string noise;
    for (int i = 0; i < 1700; ++i) noise += static_cast<char>((i * 7919) % 256);
    for (const std::string& content : {noise, std::string(1200, 'z'), std::string(1000, '\0')}) {
        dir.write("VARO.SYS", content);
        settings::resetConfig();
        EXPECT_EQ(settings::readSettings(), settings::SettingsRead::Read);
        EXPECT_LE(config().sysopName.size(), settings::kSysopNameCap);
        EXPECT_FALSE(config().swapPath.empty());
    }
}

TEST_F(SettingsFileTest, ALongLineIsCutToItsFieldBeforeItIsTrimmed) {
    std::vector<uint8_t> image = settings::encodeSettings(config());
    const std::string line = "/net" + std::string(47, ' ') + "xyz\n";
    std::copy(line.begin(), line.end(), image.begin() + 60);
    dir.write("VARO.SYS", asText(image));
    ASSERT_EQ(settings::readSettings(), settings::SettingsRead::Read);
    EXPECT_EQ(config().netmailPath, "/net");
}

TEST_F(SettingsFileTest, AFileWeMayNotReplaceIsReadButNotSaved) {
    config().sysopName = "Stored Name";
    writeFile(config(), "");
    const std::string old = settingsBytes();
    for (const char* what : {"file", "directory"}) {
        chmod(dir.path().c_str(), std::string(what) == "file" ? 0755 : 0555);
        chmod(dir.file("VARO.SYS").c_str(), std::string(what) == "file" ? 0444 : 0644);
        SCOPED_TRACE(what);
        // As an ordinary user, since root may write anything.
        varo_test::runWherePermissionsBind({}, [] {
            settings::resetConfig();
            EXPECT_EQ(settings::readSettings(), settings::SettingsRead::ReadOnly);
            EXPECT_EQ(config().sysopName, "Stored Name");
            EXPECT_FALSE(settings::writeSettings());
        });
        EXPECT_EQ(settingsBytes(), old) << what;
    }
    chmod(dir.path().c_str(), 0700);
}

TEST_F(SettingsFileTest, WriteIsTheFullImageAndReadsBack) {
    config().netmailPath = "/var/spool/ftn/Netmail";
    config().filelists[4] = {"  /lists/Nodes.zip ", "NODES"};
    config().mailerType = "Binkley   ";
    config().rescanCommand = "binkd -p";
    ASSERT_TRUE(settings::writeSettings());
    EXPECT_EQ(config().filelists[4].path, "/lists/Nodes.zip");  // trimmed in place
    EXPECT_EQ(settingsBytes(), asText(settings::encodeSettings(config())));
    EXPECT_EQ(settingsBytes().size(), 1500u);

    settings::resetConfig();
    ASSERT_EQ(settings::readSettings(), settings::SettingsRead::Read);
    EXPECT_EQ(config().netmailPath, "/var/spool/ftn/Netmail");
    EXPECT_EQ(config().filelists[0].path, "/lists/Nodes.zip");
    EXPECT_EQ(config().filelists[0].alias, "NODES");
    EXPECT_EQ(config().rescanCommand, "binkd -p");
}

TEST_F(SettingsFileTest, WriteKeepsTheUserListIndexAndItsStamp) {
    const std::string index(400, 'i');
    writeFile(config(), index);
    config().userlistPath = "/var/lib/nodelist";
    config().userlistStamp = 0x4321;
    ASSERT_TRUE(settings::writeSettings());
    const std::string bytes = settingsBytes();
    ASSERT_EQ(bytes.size(), 1900u);
    EXPECT_EQ(bytes.substr(350, 2), "\x21\x43");
    EXPECT_EQ(bytes.substr(1500), index);
    EXPECT_EQ(asText(settings::readIndexRegion()), index);

    ASSERT_TRUE(settings::writeSettingsWith({'n', 'e', 'w'}));
    EXPECT_EQ(settingsBytes().substr(1500), "new");
}

TEST_F(SettingsFileTest, FailedWriteKeepsTheOldFile) {
    config().sysopName = "Old Name";
    writeFile(config(), std::string(200, 'i'));
    const std::string old = settingsBytes();
    config().sysopName = "New Name";
    {
        FileSizeLimit limit(1000);
        EXPECT_FALSE(settings::writeSettings());
    }
    EXPECT_EQ(settingsBytes(), old);
    EXPECT_EQ(platform::listDirectory(dir.path(), "*").size(), 1u);  // no leftover
    EXPECT_EQ(config().sysopName, "New Name");                       // still in memory
}

TEST_F(SettingsFileTest, FailedWriteOverADirectoryLeavesIt) {
    platform::makeDirectory(dir.file("VARO.SYS"));
    EXPECT_FALSE(settings::writeSettings());
    EXPECT_TRUE(platform::isDirectory(dir.file("VARO.SYS")));
}

TEST_F(SettingsFileTest, FlagSaveChangesOnlyItsBytes) {
    struct Case {
        const char* mailer;
        uint8_t rescan;
        bool rescanLineWritten;
    };
    const Case cases[] = {{"Binkley   ", 1, true}, {"Frontdoor", 1, false}, {"Binkley", 0, false}};
    for (const Case& c : cases) {
        settings::resetConfig();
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
        const std::string screen = screenWhenWaiting(settings::saveFlagsItem);
        EXPECT_THAT(screen, HasSubstr("Flags saved succesfully!"));

        expected[242] = '\x81';
        expected[243] = '\x0F';
        expected[244] = static_cast<char>(c.rescan);
        expected[245] = '\0';
        if (c.rescanLineWritten) expected.replace(1296, 6, "bk -r\n");
        EXPECT_EQ(settingsBytes(), expected) << c.mailer;
    }
}

TEST_F(SettingsFileTest, FlagSaveRefusesAMissingOrShortFile) {
    for (bool present : {false, true}) {
        if (present) dir.write("VARO.SYS", std::string(900, 'x'));
        const std::string screen = screenWhenWaiting(settings::saveFlagsItem);
        EXPECT_THAT(screen, HasSubstr("Error occured saving flags!"));
        EXPECT_THAT(screen, HasSubstr("Check your VARO.SYS"));
        EXPECT_EQ(platform::fileExists(dir.file("VARO.SYS")), present);
        if (present) {
            EXPECT_EQ(settingsBytes(), std::string(900, 'x'));
        }
    }
}

}  // namespace
