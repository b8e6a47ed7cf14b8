/*
 * Brings the nodelist lookup and the index build to the screen and the log. Both entry points get
 * a ListUpdate, from findNodelist() or updateNodelist(), report its archives with showUnpacked(),
 * and pass its source to buildOnScreen(). The unpacking and diffing are finished before the first
 * box appears, and the build runs whatever failures were reported, on the source the update ended
 * with.
 */
#include "userlist/index_screen.h"

#include <string>
#include <string_view>
#include <vector>

#include "platform/directory.h"
#include "ui/boxes.h"
#include "ui/palette.h"
#include "ui/screen.h"
#include "ui/window.h"
#include "userlist/list_update.h"

namespace userlist {

namespace {

// "Please wait, generating Index to Userlist" (or to the nodelist) while
// the list is read.
class RebuildNotice {
public:
    // Called with true at the start and false at the end; window_ carries the window between the
    // two calls. An end without a start closes nothing.
    void operator()(bool started, nodelist::SourceKind kind) {
        if (!started) {
            if (window_ != ui::kNoWindow) ui::closeWindow(window_);
            window_ = ui::kNoWindow;
            return;
        }
        // Inside the frame this leaves 1 row of 46 columns, enough for the 41 characters of either
        // text from column 1.
        window_ = ui::openWindow(8, 15, 10, 62,
                                 ui::WindowFrame{.style = ui::FrameStyle::Double,
                                                 .frameAttr = ui::kAttrIndexNotice,
                                                 .textAttr = ui::kAttrIndexNotice,
                                                 .shadow = true});
        ui::printAt(0, 1, ui::kAttrIndexNotice,
                    kind == nodelist::SourceKind::Nodelist
                        ? "Please wait, generating Index to Nodelist"
                        : "Please wait, generating Index to Userlist");
        // Shows the notice now, before the reading it announces.
        ui::present();
    }

private:
    ui::WindowId window_ = ui::kNoWindow;
};

void buildOnScreen(settings::Settings& settings, UserList& users,
                   const nodelist::ListSource& source, platform::Log& log) {
    RebuildNotice notice;
    // The callback refers to the local notice, so it is good only until this function returns.
    const IndexBuild build = buildListIndex(
        settings, users, source,
        [&notice](bool started, nodelist::SourceKind kind) { notice(started, kind); });
    if (build.rebuilt) {
        const bool nodelist = source.kind == nodelist::SourceKind::Nodelist;
        log.write(platform::LogMark::Event, std::string(nodelist ? "nodelist" : "user-list") +
                                                " index rebuilt: " + source.found.path);
    }
    // Failures are shown whether or not the index was rebuilt.
    for (const auto& [line1, line2] : build.failures) ui::errorBox(line1, line2);
}

// What came of each archive: a line in the log for a file unpacked, a box
// for a failure or a copy kept for this run only.
void showUnpacked(const std::vector<nodelist::UnpackStep>& unpacked, platform::Log& log) {
    for (const nodelist::UnpackStep& step : unpacked) {
        if (!step.outcome.ok()) {
            ui::errorBox(step.outcome.failure, step.outcome.remedy);
            continue;
        }
        log.write(platform::LogMark::Event, "unpacked " + step.archive + ": " + step.outcome.path);
        // Such a copy is also a success, so it gets both the log line above and a box.
        if (step.forThisRun) {
            const auto [line1, line2] = nodelist::forThisRunNotice(step);
            ui::messageBox(line1, line2);
        }
    }
}

}  // namespace

void buildUserlistIndexOnScreen(settings::Settings& settings, UserList& users, platform::Log& log,
                                const nodelist::Unpacker& unpack) {
    // No nodediffs are applied on this path; the list is indexed as found.
    const ListUpdate found = findNodelist(settings.config.userlistPath, unpack);
    showUnpacked(found.unpacked, log);
    buildOnScreen(settings, users, found.source, log);
}

void startUserlistOnScreen(settings::Settings& settings, UserList& users, platform::Log& log,
                           const nodelist::Unpacker& unpack) {
    const ListUpdate update = updateNodelist(settings.config.userlistPath, unpack);
    showUnpacked(update.unpacked, log);
    // updateNodelist() stops at the first refused diff, so an error can only be the last step, and
    // the lists named before it still count.
    for (const DiffStep& step : update.steps) {
        if (!step.outcome.ok()) {
            ui::errorBox(step.outcome.failure, step.outcome.remedy);
            continue;
        }
        ui::messageBox("Nodelist updated: " + std::string(platform::fileNameOf(step.outcome.path)),
                       "made from " + std::string(platform::fileNameOf(step.diff)));
    }
    buildOnScreen(settings, users, update.source, log);
}

}  // namespace userlist
