#include "core_request_fixture.h"

#include <cstdlib>
#include <ctime>
#include <filesystem>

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
    tzset();
    platform::setFixedClock(kClock);
    settings::setSettingsPath(dir.file("VARO.SYS"));
    netmail = dir.file("netmail");
    std::filesystem::create_directory(netmail);
    settings::config().netmailPath = netmail;
}

void RequestTest::TearDown() {
    platform::setFixedClock(std::nullopt);
    unsetenv("TZ");
    tzset();
    settings::resetSettingsFile();
    CoreTest::TearDown();
}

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
    ui::runMenu(menu);
}

std::string RequestTest::screenText() {
    std::string text;
    for (int row = 0; row < ui::screenRows(); ++row) text += ui::rowText(row) + "\n";
    return text;
}

}  // namespace varo_test
