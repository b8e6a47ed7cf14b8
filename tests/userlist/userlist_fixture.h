// A headless screen, fresh settings with a settings file and a user-list
// directory of their own, and an unbuilt user-list index.
#pragma once

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <utime.h>

#include <cstdlib>
#include <ctime>
#include <functional>
#include <string>

#include "settings/config.h"
#include "settings/settings_file.h"
#include "support/core_fixture.h"
#include "ui/headless_backend.h"
#include "ui/screen.h"
#include "ui/window.h"
#include "userlist/index_screen.h"
#include "userlist/userlist_index.h"

namespace userlist_test {

// 10:20:30 on 5 January 2024, local time: DOS date (44 << 9) | (1 << 5) | 5
// and time (10 << 11) | (20 << 5) | 15.
constexpr uint16_t kListStamp = 22565 + 21135;

inline time_t localSeconds(int year, int month, int day, int hour, int minute, int second) {
    std::tm t{};
    t.tm_year = year - 1900;
    t.tm_mon = month - 1;
    t.tm_mday = day;
    t.tm_hour = hour;
    t.tm_min = minute;
    t.tm_sec = second;
    t.tm_isdst = -1;
    return std::mktime(&t);
}

// A line of the layout of 60 characters and CR LF: the name, the address
// right-aligned at the end.
inline std::string line60(const std::string& name, const std::string& address) {
    std::string line = name;
    line.resize(40, ' ');
    return line + std::string(20 - address.size(), ' ') + address + "\r\n";
}

// A line of the other layout: a 36-character name, a 24-character address, LF.
inline std::string line36(const std::string& name, const std::string& address) {
    std::string line = name;
    line.resize(36, ' ');
    return line + std::string(24 - address.size(), ' ') + address + "\n";
}

// The headless backend, keeping what was presented, and taking the keys
// still scripted for typed ahead when they are discarded.
class RecordingBackend : public ui::HeadlessBackend {
public:
    void draw(int, int, const ui::Cell* cells, int count) override {
        for (int i = 0; i < count; ++i) drawn_.push_back(static_cast<char>(cells[i].ch));
        drawn_.push_back('\n');
    }
    void discardTypeahead() override {
        while (pendingKeys() > 0) readKey(0);
    }
    bool drew(const std::string& text) const { return drawn_.find(text) != std::string::npos; }

private:
    std::string drawn_;
};

class UserlistTest : public varo_test::CoreTest {
protected:
    void SetUp() override {
        CoreTest::SetUp();
        ui::initScreen(screen);
        screen.recordScreens(true);
        run.settings.path = dir.file("VARO.SYS");
        listDir = dir.file("nodelist");
        mkdir(listDir.c_str(), 0755);
        config().userlistPath = listDir;
        config().ownAddress = "2:250/1";
        ASSERT_TRUE(settings::writeSettingsWith(run.settings, {}));
    }

    // The build as a start-up makes it: the notice, and a box per failure.
    void indexOnScreen() { userlist::buildUserlistIndexOnScreen(run.settings, run.users, run.log); }
    // The build alone, with what it came to.
    userlist::IndexBuild index() { return userlist::buildUserlistIndex(run.settings, run.users); }

    // Writes the user list with the modification time of kListStamp.
    void writeList(const std::string& bytes, const std::string& name = "FIDOUSER.LST") const {
        dir.write("nodelist/" + name, bytes);
        touchList(localSeconds(2024, 1, 5, 10, 20, 30), name);
    }
    void touchList(time_t when, const std::string& name = "FIDOUSER.LST") const {
        const utimbuf times{when, when};
        utime((listDir + "/" + name).c_str(), &times);
    }
    // Copies a list of tests/userlist/fixtures.
    void writeFixtureList(const std::string& fixture) const {
        const char* source = std::getenv("VARO_TEST_SOURCE");
        ASSERT_NE(source, nullptr);
        std::vector<uint8_t> bytes;
        ASSERT_TRUE(
            platform::readFile(std::string(source) + "/tests/userlist/fixtures/" + fixture, bytes));
        writeList(std::string(bytes.begin(), bytes.end()));
    }

    std::string settingsBytes() const { return dir.read("VARO.SYS"); }
    std::string indexRegion() const { return settingsBytes().substr(settings::kSettingsSize); }
    uint16_t storedStamp() const {
        const std::string bytes = settingsBytes();
        const std::size_t at = settings::kUserlistStampOffset;
        return static_cast<uint16_t>(static_cast<uint8_t>(bytes[at]) |
                                     static_cast<uint8_t>(bytes[at + 1]) << 8);
    }
    bool noticeShown() const { return screen.drew("Please wait, generating Index to Userlist"); }

    RecordingBackend screen;  // in place of the fixture's `keys`
    varo_test::TempDir dir;
    std::string listDir;
};

}  // namespace userlist_test
