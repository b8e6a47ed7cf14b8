// Write faults made through the platform seam, driven through the real
// screens: every creation, write, rename and removal of an operation fails
// in turn, each way a disk can fail, and each time the operator sees the
// error the screens name, the old files are whole, no temporary file is left
// and the request buffer keeps what was not written. No permission tricks:
// these run as root too.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "app/status_items.h"
#include "core_request_fixture.h"
#include "fido/file_request.h"
#include "filelist/chosen_list.h"
#include "netmail/request_writer.h"
#include "platform/directory.h"
#include "platform/faults.h"
#include "platform/rundir.h"
#include "platform/temp_files.h"
#include "request/generate_dialog.h"
#include "request/request_buffer.h"
#include "settings/config.h"
#include "settings/settings_file.h"
#include "setup/setup_editor.h"
#include "ui/keys.h"
#include "ui/menu.h"
#include "ui/window.h"

namespace {

namespace fs = std::filesystem;
namespace key = ui::key;
using platform::FileOp;

constexpr int kErrors[] = {ENOSPC, EACCES, EIO, EXDEV};

class WriteFaultsTest : public varo_test::RequestTest {
protected:
    void SetUp() override {
        RequestTest::SetUp();
        platform::resetFaults();
        settings::Config& c = config();
        c.sysopName = "Point Operator";
        c.ownAddress = "2:240/5";
        c.mailerType = "Frontdoor";
        c.systemPath = dir.file("system");
        fs::create_directory(c.systemPath);
    }
    void TearDown() override {
        platform::resetFaults();
        RequestTest::TearDown();
    }

    // Names in a directory, the hidden ones too.
    std::vector<std::string> namesIn(const std::string& directory) const {
        std::vector<std::string> names;
        for (const auto& entry : fs::directory_iterator(directory)) {
            names.push_back(entry.path().filename().string());
        }
        std::sort(names.begin(), names.end());
        return names;
    }
    // Runs `action` until it waits for a key no test gave; the screen then.
    static std::string screenWhenWaiting(const std::function<void()>& action) {
        ui::resetKeys();
        const bool waited = runsOutOfKeys(action);
        const std::string screen = screenText();
        ui::resetMenus();
        ui::resetWindows();
        EXPECT_TRUE(waited) << "the action did not wait for a key";
        return screen;
    }
    static bool shows(const std::string& screen, const std::string& text) {
        return screen.find(text) != std::string::npos;
    }
    // The seam calls `action` makes when nothing fails.
    static int callsOf(const std::function<void()>& action) {
        platform::resetFaults();
        action();
        return platform::faultCallCount();
    }
    static void planOnly(int nth, int error) {
        platform::resetFaults();
        platform::planFault({.nth = nth, .error = error});
    }
    // The dialog as the viewer and Magic open it.
    void generate() {
        request::RequestRoad along = road();
        request::generateRequestDialog(along, request::DialogEntry::Other);
    }
    // The buffer holding `names` for Ann Sample at 2:240/17.
    void holdRequest(const std::vector<std::string>& names) {
        run.buffer = request::RequestBuffer{};
        for (const std::string& name : names)
            request::appendRequestEntry(run.buffer, {name, ""}, 0);
        run.buffer.targetAddress = "2:240/17";
        run.buffer.targetSysop = "Ann Sample";
    }
    static const fido::RequestTarget kAnn;
};

const fido::RequestTarget WriteFaultsTest::kAnn{{2, 240, 17, 0}, "Ann Sample"};

// The setup editor's save: a new file beside VARO.SYS renamed over it.
TEST_F(WriteFaultsTest, SettingsSave) {
    config().sysopName = "Old Name";
    ASSERT_TRUE(settings::writeSettings(run.settings));
    const std::string old = dir.read("VARO.SYS");
    auto save = [&] {
        config().sysopName = "Old Name";
        keys.type("Y Jr");                                     // "Your Name", typed at its end
        keys.pushKeys({key::kEnter, key::kEsc, key::kEnter});  // leave, and save: yes
        setup::runSetupEditor(run.settings, run.users, run.log);
    };
    const int calls = callsOf(save);
    ASSERT_EQ(calls, 3) << "create, write, rename";
    ASSERT_NE(dir.read("VARO.SYS"), old) << "saved when nothing fails";
    for (int error : kErrors) {
        for (int nth = 1; nth <= calls; ++nth) {
            ASSERT_TRUE(settings::writeSettings(run.settings));
            dir.write("VARO.SYS", old);
            planOnly(nth, error);
            const std::string screen = screenWhenWaiting(save);
            EXPECT_TRUE(shows(screen, "Could not save VARO.SYS!")) << nth << " " << error << screen;
            EXPECT_EQ(dir.read("VARO.SYS"), old) << nth << " " << error;
            EXPECT_EQ(namesIn(dir.path()),
                      (std::vector<std::string>{"VARO.SYS", "netmail", "system"}))
                << nth << " " << error;
            EXPECT_EQ(platform::tempFilesInProgress(), 0);
        }
    }
}

// Save Flags patches the file in place; a refused write changes nothing.
TEST_F(WriteFaultsTest, StatusFlagSave) {
    ASSERT_TRUE(settings::writeSettings(run.settings));
    const std::string old = dir.read("VARO.SYS");
    config().statusFlags ^= 0x0400;  // Direct
    auto saveFlags = [&] { app::saveFlagsItem(run.settings); };
    for (int error : kErrors) {
        planOnly(1, error);
        const std::string screen = screenWhenWaiting(saveFlags);
        EXPECT_TRUE(shows(screen, "Error occured saving flags!")) << error << screen;
        EXPECT_EQ(dir.read("VARO.SYS"), old) << error;
    }
    platform::resetFaults();
    EXPECT_TRUE(shows(screenWhenWaiting(saveFlags), "Flags saved succesfully!"));
    EXPECT_NE(dir.read("VARO.SYS"), old);
}

// One message through the generate dialog, with the Frontdoor semaphore.
TEST_F(WriteFaultsTest, MessageWriterAndRescanSemaphore) {
    auto generateOne = [&] {
        holdRequest({"NODELIST.ZIP"});
        keys.type("ny");
        generate();
    };
    const int calls = callsOf([&] { screenWhenWaiting(generateOne); });
    ASSERT_EQ(namesIn(netmail), std::vector<std::string>{"2.msg"});
    ASSERT_EQ(namesIn(dir.file("system")), std::vector<std::string>{"fdrescan.now"});
    const int semaphoreFrom = calls - 2;  // its creation and its write come last
    ASSERT_GE(semaphoreFrom, 3) << "the message: create, write, rename";
    for (int error : kErrors) {
        for (int nth = 1; nth <= calls; ++nth) {
            fs::remove_all(netmail);
            fs::create_directory(netmail);
            fs::remove(dir.file("system/fdrescan.now"));
            run.numbers = netmail::MessageNumbers{};
            planOnly(nth, error);
            const std::string screen = screenWhenWaiting(generateOne);
            const std::string what = std::to_string(nth) + " " + std::to_string(error);
            EXPECT_EQ(platform::tempFilesInProgress(), 0) << what;
            if (nth > semaphoreFrom) {
                // A semaphore that cannot be made is skipped without a word.
                EXPECT_EQ(namesIn(netmail), std::vector<std::string>{"2.msg"}) << what;
                EXPECT_TRUE(shows(screen, "Request(s) succesfully generated!")) << what;
                EXPECT_EQ(run.buffer.count(), 0) << what;
                continue;
            }
            EXPECT_TRUE(namesIn(netmail).empty()) << what << ": nothing half-made is left";
            EXPECT_TRUE(shows(screen, nth == 1 ? "Could not open msg!" : "Could not write msg!"))
                << what << screen;
            EXPECT_EQ(run.buffer.count(), 1) << what << ": the request is kept";
            EXPECT_FALSE(fs::exists(dir.file("system/fdrescan.now"))) << what;
        }
    }
}

// The writer's own removal of its temporary file fails too: the guard still
// removes the file, and the failure is what the box will say.
TEST_F(WriteFaultsTest, MessageWriterCleanupThatFailsToo) {
    platform::planFault({.nth = 3, .error = EIO, .times = 2});  // the rename, then the removal
    const netmail::WriteResult result = netmail::storeRequestMessage(sender(), "NODELIST", kAnn);
    EXPECT_EQ(platform::faultCallCount(FileOp::Remove), 1) << "the writer tried itself";
    EXPECT_EQ(result.failure, "Could not write msg!");
    EXPECT_TRUE(result.files.empty());
    EXPECT_TRUE(namesIn(netmail).empty());
    EXPECT_EQ(platform::tempFilesInProgress(), 0);
}

// A settings file that is no plain file counts as missing, at once, and is
// never replaced by a save.
TEST_F(WriteFaultsTest, SettingsFileThatIsNoFile) {
    const std::string path = run.settings.path;
    ASSERT_EQ(mkfifo(path.c_str(), 0600), 0);
    alarm(20);  // an open that waits ends the test program
    EXPECT_EQ(settings::readSettings(run.settings), settings::SettingsRead::Missing);
    alarm(0);
    EXPECT_FALSE(settings::writeSettings(run.settings));
    EXPECT_TRUE(fs::is_fifo(path));
    EXPECT_EQ(namesIn(dir.path()), (std::vector<std::string>{"VARO.SYS", "netmail", "system"}));
}

// An unpack directory whose removal fails at any entry gets its box, and a
// later removal takes what is left.
TEST_F(WriteFaultsTest, UnpackDirectoryRemoval) {
    // One choice of a list that was unpacked, ending with the box.
    const auto removeUnpacked = [] {
        filelist::UnpackDirs used;
        used.use(filelist::UnpackSlot::New);
        filelist::removeUnpackDirs(used);
    };
    const std::string unpacked = filelist::unpackDirectory(filelist::UnpackSlot::New);
    ASSERT_FALSE(unpacked.empty());
    auto fill = [&] {
        fs::create_directories(unpacked + "/sub");
        for (const char* name : {"/FILES.TXT", "/sub/MORE.TXT"})
            std::ofstream(unpacked + name) << "x";
    };
    fill();
    const int calls = callsOf(removeUnpacked);
    ASSERT_FALSE(fs::exists(unpacked));
    ASSERT_GE(calls, 4) << "the directory, its two files and the one inside";
    for (int nth = 1; nth <= calls; ++nth) {
        fill();
        planOnly(nth, EACCES);
        const std::string screen = screenWhenWaiting(removeUnpacked);
        EXPECT_TRUE(shows(screen, "Unable to remove /VARO.$$1")) << nth << screen;
        platform::resetFaults();
        removeUnpacked();
        EXPECT_FALSE(fs::exists(unpacked)) << nth;
    }
    platform::removeRunDirectory();
}

// A full disk at the second message of a batch: the first stays, the rest of
// the names stay in the buffer.
TEST_F(WriteFaultsTest, MessageWriterInTheMiddleOfABatch) {
    for (int error : kErrors) {
        for (FileOp op : {FileOp::Create, FileOp::Write, FileOp::Rename}) {
            fs::remove_all(netmail);
            fs::create_directory(netmail);
            run.numbers = netmail::MessageNumbers{};
            std::vector<std::string> names;
            for (int i = 0; i < 10; ++i) names.push_back("FILE" + std::to_string(i) + "XXXXX.ZIP");
            holdRequest(names);
            platform::resetFaults();
            // The message's own calls: the semaphore's creation is one too.
            const int nth = op == FileOp::Create ? 3 : 2;
            platform::planFault({.op = op, .nth = nth, .error = error, .times = 100});
            keys.type("ny ");  // the last key closes the error box
            const std::string screen = screenWhenWaiting([this] { generate(); });
            EXPECT_TRUE(shows(screen, "1 of 3 request messages were written.")) << screen;
            const std::string what =
                std::to_string(static_cast<int>(op)) + " " + std::to_string(error);
            EXPECT_EQ(namesIn(netmail), std::vector<std::string>{"2.msg"}) << what;
            EXPECT_EQ(platform::tempFilesInProgress(), 0) << what;
            // Four names of 14 characters fill a subject: 10 names make 3 messages.
            EXPECT_EQ(run.buffer.count(), 6) << what << ": the rest, and only that, is kept";
        }
    }
}

// A thanks template that is no plain file gives a message without thanks
// text, at once.
TEST_F(WriteFaultsTest, ThanksTemplateThatIsNoFile) {
    config().mailerType = "Binkley";
    const std::string path = dir.file("VARO.MSG");
    for (int kind = 0; kind < 2; ++kind) {
        fs::remove(path);
        if (kind == 0) {
            ASSERT_EQ(mkfifo(path.c_str(), 0600), 0);
        } else {
            fs::create_symlink("/dev/zero", path);
        }
        fs::remove_all(netmail);
        fs::create_directory(netmail);
        run.numbers = netmail::MessageNumbers{};
        alarm(20);  // an open that waits ends the test program
        EXPECT_TRUE(netmail::storeRequestMessage(sender(), "NODELIST", kAnn).written());
        alarm(0);
        const std::string message = dir.read("netmail/2.msg");
        ASSERT_GT(message.size(), 190u);
        const std::string text = message.substr(190);
        EXPECT_EQ(text.substr(text.size() - 5), "+\r\n\r\n") << "kludges, then the empty line";
    }
}

// The semaphore is made anew: a link under its name is not written through.
TEST_F(WriteFaultsTest, RescanSemaphoreFollowsNoLink) {
    dir.write("elsewhere", "precious");
    fs::create_symlink(dir.file("elsewhere"), dir.file("system/fdrescan.now"));
    const netmail::WriteResult result = netmail::storeRequestMessage(sender(), "NODELIST", kAnn);
    EXPECT_EQ(result.files,
              (std::vector<std::string>{netmail + "/2.msg", dir.file("system/fdrescan.now")}));
    EXPECT_EQ(dir.read("elsewhere"), "precious");
    EXPECT_FALSE(fs::is_symlink(dir.file("system/fdrescan.now")));
    EXPECT_EQ(dir.read("system/fdrescan.now"), "This file was generated by VARO");
}

}  // namespace
