#include "userlist/index_screen.h"

#include "platform/text.h"
#include "ui/boxes.h"
#include "ui/palette.h"
#include "ui/screen.h"
#include "ui/window.h"

namespace userlist {

namespace {

// "Please wait, generating Index to Userlist" while the list is read.
class RebuildNotice {
public:
    void operator()(bool started) {
        if (!started) {
            if (window_ != ui::kNoWindow) ui::closeWindow(window_);
            window_ = ui::kNoWindow;
            return;
        }
        window_ = ui::openWindow(8, 15, 10, 62,
                                 ui::WindowFrame{.style = ui::FrameStyle::Double,
                                                 .frameAttr = ui::kAttrIndexNotice,
                                                 .textAttr = ui::kAttrIndexNotice,
                                                 .shadow = true});
        ui::printAt(0, 1, ui::kAttrIndexNotice, "Please wait, generating Index to Userlist");
        ui::present();
    }

private:
    ui::WindowId window_ = ui::kNoWindow;
};

}  // namespace

void buildUserlistIndexOnScreen(settings::Settings& settings, UserList& users, platform::Log& log) {
    RebuildNotice notice;
    const IndexBuild build =
        buildUserlistIndex(settings, users, [&notice](bool started) { notice(started); });
    if (build.rebuilt) {
        log.write(platform::LogMark::Event,
                  "user-list index rebuilt: " +
                      userlistFilePath(platform::trimmed(settings.config.userlistPath)));
    }
    for (const auto& [line1, line2] : build.failures) ui::errorBox(line1, line2);
}

}  // namespace userlist
