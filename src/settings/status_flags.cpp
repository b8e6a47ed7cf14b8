#include "settings/status_flags.h"

#include <string_view>

#include "platform/speaker.h"
#include "platform/text.h"
#include "settings/config.h"
#include "ui/form.h"
#include "ui/keys.h"
#include "ui/menu.h"
#include "ui/screen.h"
#include "ui/window.h"

namespace settings {

namespace {

constexpr uint8_t kAttrPromptFrame = 0x0B;
constexpr uint8_t kAttrPromptText = 0x07;

struct StatusTexts {
    std::string crash = "Crash    YES";
    std::string direct = "Direct   NO ";
    std::string hold = "Hold     NO ";
    std::string rescan = "Rescan   YES";
    std::string rqMsg = "Rq-Msg   YES";
    std::string mouse = "Mouse    OFF";
    std::string full = "Full     OFF";
};
StatusTexts theTexts;

std::string_view stateOf(const std::string& text) {
    return std::string_view(text).substr(text.size() - 3);
}
bool saysYes(const std::string& text) { return stateOf(text) == "YES"; }
bool saysOn(const std::string& text) { return stateOf(text) == "ON "; }

void setState(std::string& text, std::string_view state) {
    text.replace(text.size() - 3, 3, state);
}
void setYesNo(std::string& text, bool yes) { setState(text, yes ? "YES" : "NO "); }
void flipYesNo(std::string& text) { setYesNo(text, !saysYes(text)); }
void flipOnOff(std::string& text) { setState(text, stateOf(text) == "OFF" ? "ON " : "OFF"); }

uint8_t toggled(uint8_t value) { return value == 0 ? 1 : 0; }

// Crash or Hold: only while the other is clear; the other item can be chosen
// again only while this one is off.
void toggleExclusive(StatusFlags bit, StatusFlags excluding, std::string& text, int otherTag) {
    StatusFlags& flags = config().statusFlags;
    if (flags & excluding) return;
    flags ^= bit;
    flipYesNo(text);
    ui::setChoosable(otherTag, !saysYes(text));
    ui::markRedraw(otherTag);
}

}  // namespace

std::string* statusText(int tag) {
    switch (tag) {
        case kTagCrash:
            return &theTexts.crash;
        case kTagDirect:
            return &theTexts.direct;
        case kTagHold:
            return &theTexts.hold;
        case kTagRescan:
            return &theTexts.rescan;
        case kTagRqMsg:
            return &theTexts.rqMsg;
        case kTagMouse:
            return &theTexts.mouse;
        case kTagFull:
            return &theTexts.full;
        default:
            return nullptr;
    }
}

void syncStatusTexts() {
    const Config& settings = config();
    setYesNo(theTexts.crash, settings.statusFlags & kFlagCrash);
    setYesNo(theTexts.direct, settings.statusFlags & kFlagDirect);
    setYesNo(theTexts.hold, settings.statusFlags & kFlagHold);
    setYesNo(theTexts.rescan, settings.rescanEnabled != 0);
    setYesNo(theTexts.rqMsg, settings.thanksEnabled != 0);
}

void applyInitialItemStates() {
    if (saysYes(theTexts.crash)) ui::setChoosable(kTagHold, false);
    if (saysYes(theTexts.hold)) ui::setChoosable(kTagCrash, false);
    ui::setChoosable(kTagFull, false);
    for (int tag : {kTagCrash, kTagHold, kTagFull}) ui::markRedraw(tag);
}

void statusItem() {
    const int tag = ui::currentTag();
    Config& settings = config();
    switch (tag) {
        case kTagCrash:
            toggleExclusive(kFlagCrash, kFlagHold, theTexts.crash, kTagHold);
            break;
        case kTagDirect:
            settings.statusFlags ^= kFlagDirect;
            flipYesNo(theTexts.direct);
            break;
        case kTagHold:
            toggleExclusive(kFlagHold, kFlagCrash, theTexts.hold, kTagCrash);
            break;
        case kTagRescan:
            settings.rescanEnabled = toggled(settings.rescanEnabled);
            flipYesNo(theTexts.rescan);
            if (rescanCommandDue(settings)) promptRescanCommand();
            break;
        case kTagRqMsg:
            settings.thanksEnabled = toggled(settings.thanksEnabled);
            flipYesNo(theTexts.rqMsg);
            break;
        default:
            return;
    }
    ui::markRedraw(tag);
}

void mouseItem() {
    const int tag = ui::currentTag();
    if (tag == kTagMouse) {
        flipOnOff(theTexts.mouse);
        const bool on = saysOn(theTexts.mouse);
        // Without a mouse the texts change but the mode stays off.
        if (!on) {
            ui::setMouseMode(ui::MouseMode::Off);
        } else if (ui::resetMouse()) {
            ui::setMouseMode(ui::MouseMode::PointAndShoot);
        }
        ui::setChoosable(kTagFull, on);
        ui::markRedraw(kTagFull);
    } else if (tag == kTagFull) {
        flipOnOff(theTexts.full);
        if (saysOn(theTexts.full)) {
            if (ui::resetMouse()) ui::setMouseMode(ui::MouseMode::Full);
        } else if (ui::mouseMode() != ui::MouseMode::Off) {
            ui::setMouseMode(ui::MouseMode::PointAndShoot);
        }
    } else {
        return;
    }
    ui::markRedraw(tag);
}

void videoItem() {
    const int tag = ui::currentTag();
    switch (tag) {
        case kTagLines25:
            ui::setScreenRows(25);
            break;
        case kTagLines43:
            ui::setScreenRows(43);
            break;
        case kTagLines50:
            ui::setScreenRows(50);
            break;
        default:
            return;
    }
    ui::showCursor(false);
    ui::markRedraw(tag);
}

void promptRescanCommand() {
    platform::beep();
    const ui::WindowId window = ui::openWindow(
        8, 5, 10, 71, {ui::FrameStyle::DoubleTop, kAttrPromptFrame, kAttrPromptText, true});
    ui::printAt(0, 0, kAttrPromptText, " Enter Rescan_CMD:");
    // A command keeps its case: Linux names are case-sensitive.
    ui::editField({0, 19, &config().rescanCommand, static_cast<int>(kRescanCommandCap), false, {}});
    platform::trim(config().rescanCommand);
    ui::closeWindow(window);
    ui::showCursor(false);
}

void resetStatusTexts() { theTexts = StatusTexts{}; }

}  // namespace settings
