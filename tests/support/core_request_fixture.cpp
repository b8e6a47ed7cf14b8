/*
 * Prepares a fixed clock, UTC and a temporary netmail directory, so that stored messages come out
 * the same on each run. The helpers write requests through the program's own sender and writer
 * instead of imitating them. Clock and time zone belong to the whole process, so TearDown has to
 * undo both.
 */
#include "core_request_fixture.h"

#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <optional>

#include "netmail/request_writer.h"
#include "netmail/thanks_rescan.h"
#include "request/generate_dialog.h"
#include "request/request_buffer.h"
#include "settings/config.h"
#include "settings/settings_file.h"
#include "ui/headless_backend.h"
#include "ui/menu.h"

namespace varo_test {

void RequestTest::SetUp() {
    CoreTest::SetUp();
    // Message serials come from the clock read as local time.
    setenv("TZ", "UTC", 1);
    // The C library takes up the changed TZ here.
    tzset();
    platform::setFixedClock(kClock);
    run.settings.path = dir.file("VARO.SYS");
    netmail = dir.file("netmail");
    std::filesystem::create_directory(netmail);
    config().netmailPath = netmail;
}

void RequestTest::TearDown() {
    platform::setFixedClock(std::nullopt);
    unsetenv("TZ");
    tzset();
    CoreTest::TearDown();
}

// Only running out of keys is caught; other exceptions reach the test.
bool RequestTest::runsOutOfKeys(const std::function<void()>& action) {
    try {
        action();
    } catch (const ui::KeysExhausted&) {
        return true;
    }
    return false;
}

void RequestTest::runAsMenuItem(int tag, const std::function<void()>& action) {
    ui::Menu menu;
    menu.top = 0;
    menu.left = 0;
    menu.bottom = 2;
    menu.right = 7;
    menu.frame = ui::WindowFrame{.style = ui::FrameStyle::Single,
                                 .frameAttr = ui::kAttrFrame,
                                 .textAttr = ui::kAttrPullDownWindow};
    ui::MenuItem item;
    item.text = "Item";
    item.hotKey = 'I';
    item.tag = tag;
    item.action = action;
    menu.items.push_back(item);
    // Returns once a key such as Esc leaves the menu, so the script must hold one after the
    // action's own keys.
    ui::runMenu(menu);
}

netmail::Sender RequestTest::sender() {
    const std::optional<netmail::Sender> from = netmail::senderOf(
        config(), netmail::thanksTemplatePath(run.settings.path), run.numbers);
    if (!from) ADD_FAILURE() << "the settings make no sender";
    return from.value_or(netmail::Sender{config(), {}, 0, {}, run.numbers});
}

std::string RequestTest::storeRequest(const std::string& subject,
                                      const fido::RequestTarget& target) {
    const netmail::WriteResult result = netmail::storeRequestMessage(sender(), subject, target);
    EXPECT_TRUE(result.written()) << result.failure;
    // A failed write yields an empty name, and of several files the first is named.
    if (result.files.empty()) return {};
    return std::filesystem::path(result.files.front()).filename().string();
}

std::string RequestTest::screenText() {
    std::string text;
    for (int row = 0; row < ui::screenRows(); ++row) text += ui::rowText(row) + "\n";
    return text;
}

}  // namespace varo_test
