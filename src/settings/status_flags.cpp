/*
 * Runs the menu items for the message flags, the switches, the mouse and the line mode. A choice
 * reaches statusItem, mouseItem or videoItem, which read the current tag and change the
 * configuration or the screen. The flags live in config() and the texts in theTexts; a choice
 * flips both, so syncStatusTexts must have matched them first, and applyInitialItemStates reads
 * the texts after that. The items change memory only; saveFlagsItem does the writing.
 */
#include "settings/status_flags.h"

#include <string_view>

#include "platform/speaker.h"
#include "platform/text.h"
#include "settings/config.h"
#include "settings/settings_file.h"
#include "ui/boxes.h"
#include "ui/form.h"
#include "ui/keys.h"
#include "ui/menu.h"
#include "ui/palette.h"
#include "ui/screen.h"
#include "ui/window.h"

namespace settings {

namespace {

using app::MenuTag;
using app::tagNumber;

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
    // The view points into the text itself. The text needs at least three characters, or the
    // position would wrap and substr would throw.
    return std::string_view(text).substr(text.size() - 3);
}
bool saysYes(const std::string& text) { return stateOf(text) == "YES"; }
bool saysOn(const std::string& text) { return stateOf(text) == "ON "; }

void setState(std::string& text, std::string_view state) {
    // The state has to be three characters, blank included. With NO alone, the last three
    // characters would be a blank and NO, which matches none of the states compared here.
    text.replace(text.size() - 3, 3, state);
}
void setYesNo(std::string& text, bool yes) { setState(text, yes ? "YES" : "NO "); }
void flipYesNo(std::string& text) { setYesNo(text, !saysYes(text)); }
void flipOnOff(std::string& text) { setState(text, stateOf(text) == "OFF" ? "ON " : "OFF"); }

// Any value but 0 counts as on and goes to 0.
uint8_t toggled(uint8_t value) { return value == 0 ? 1 : 0; }

std::string* textOf(MenuTag tag) {
    switch (tag) {
        case MenuTag::Crash:
            return &theTexts.crash;
        case MenuTag::Direct:
            return &theTexts.direct;
        case MenuTag::Hold:
            return &theTexts.hold;
        case MenuTag::Rescan:
            return &theTexts.rescan;
        case MenuTag::RqMsg:
            return &theTexts.rqMsg;
        case MenuTag::MouseOn:
            return &theTexts.mouse;
        case MenuTag::MouseFull:
            return &theTexts.full;
        default:
            // showText follows the pointer untested, so it may be called only for the tags listed
            // above.
            return nullptr;
    }
}

// Shows the item's text as it now is.
void showText(MenuTag tag) { ui::setItemText(tagNumber(tag), *textOf(tag)); }

void setChoosable(MenuTag tag, bool choosable) {
    ui::setChoosable(tagNumber(tag), choosable);
    ui::markRedraw(tagNumber(tag));
}

// Crash or Hold: only while the other is clear; the other item can be chosen
// again only while this one is off.
void toggleExclusive(StatusFlags bit, StatusFlags excluding, MenuTag tag, MenuTag other) {
    StatusFlags& flags = config().statusFlags;
    if (flags & excluding) return;
    // Choosing Crash with Hold clear sets the bit, turns the text to YES and locks Hold; choosing
    // it again clears the bit and unlocks Hold.
    flags ^= bit;
    flipYesNo(*textOf(tag));
    setChoosable(other, !saysYes(*textOf(tag)));
}

}  // namespace

std::string statusText(MenuTag tag) {
    const std::string* text = textOf(tag);
    return text ? *text : std::string();
}

void syncStatusTexts() {
    const Config& settings = config();
    setYesNo(theTexts.crash, settings.statusFlags & fido::kFlagCrash);
    setYesNo(theTexts.direct, settings.statusFlags & fido::kFlagDirect);
    setYesNo(theTexts.hold, settings.statusFlags & fido::kFlagHold);
    setYesNo(theTexts.rescan, settings.rescanEnabled != 0);
    setYesNo(theTexts.rqMsg, settings.thanksEnabled != 0);
    for (MenuTag tag :
         {MenuTag::Crash, MenuTag::Direct, MenuTag::Hold, MenuTag::Rescan, MenuTag::RqMsg}) {
        showText(tag);
    }
}

// These tests read the texts, not the flags, so syncStatusTexts has to come first. Full starts
// locked because mouseItem opens it when the mouse is turned on.
void applyInitialItemStates() {
    if (saysYes(theTexts.crash)) setChoosable(MenuTag::Hold, false);
    if (saysYes(theTexts.hold)) setChoosable(MenuTag::Crash, false);
    setChoosable(MenuTag::MouseFull, false);
}

void statusItem() {
    const MenuTag tag = app::menuTag(ui::currentTag());
    Config& settings = config();
    switch (tag) {
        case MenuTag::Crash:
            toggleExclusive(fido::kFlagCrash, fido::kFlagHold, tag, MenuTag::Hold);
            break;
        case MenuTag::Direct:
            settings.statusFlags ^= fido::kFlagDirect;
            flipYesNo(theTexts.direct);
            break;
        case MenuTag::Hold:
            toggleExclusive(fido::kFlagHold, fido::kFlagCrash, tag, MenuTag::Crash);
            break;
        case MenuTag::Rescan:
            settings.rescanEnabled = toggled(settings.rescanEnabled);
            flipYesNo(theTexts.rescan);
            // Tested after the switch has its new value.
            if (rescanCommandDue(settings)) promptRescanCommand();
            break;
        case MenuTag::RqMsg:
            settings.thanksEnabled = toggled(settings.thanksEnabled);
            flipYesNo(theTexts.rqMsg);
            break;
        default:
            // Leaves before showText, which has no text for such a tag.
            return;
    }
    showText(tag);
}

void mouseItem() {
    const MenuTag tag = app::menuTag(ui::currentTag());
    if (tag == MenuTag::MouseOn) {
        flipOnOff(theTexts.mouse);
        const bool on = saysOn(theTexts.mouse);
        // Without a mouse the texts change but the mode stays off.
        if (!on) {
            ui::setMouseMode(ui::MouseMode::Off);
        } else if (ui::resetMouse()) {
            ui::setMouseMode(ui::MouseMode::PointAndShoot);
        }
        // Follows the text rather than the mode: Full can be chosen once Mouse says ON, even if no
        // mouse answered.
        setChoosable(MenuTag::MouseFull, on);
    } else if (tag == MenuTag::MouseFull) {
        flipOnOff(theTexts.full);
        if (saysOn(theTexts.full)) {
            if (ui::resetMouse()) ui::setMouseMode(ui::MouseMode::Full);
        } else if (ui::mouseMode() != ui::MouseMode::Off) {
            // Back to point and shoot only from a running mode, so that without a mouse the mode
            // stays off.
            ui::setMouseMode(ui::MouseMode::PointAndShoot);
        }
    } else {
        return;
    }
    showText(tag);
}

void videoItem() {
    const MenuTag tag = app::menuTag(ui::currentTag());
    switch (tag) {
        case MenuTag::Lines25:
            ui::setScreenRows(25);
            break;
        case MenuTag::Lines43:
            ui::setScreenRows(43);
            break;
        case MenuTag::Lines50:
            ui::setScreenRows(50);
            break;
        default:
            return;
    }
    ui::showCursor(false);
    ui::markRedraw(tagNumber(tag));
}

void saveFlagsItem() {
    if (saveStatusFlags()) {
        ui::messageBox("Flags saved succesfully!", "");
    } else {
        ui::errorBox("Error occured saving flags!", "Check your VARO.SYS");
    }
}

void promptRescanCommand() {
    platform::beep();
    // The window comes first, since the label and the form go into the active one. The label takes
    // columns 0 to 17, so the field at 19 leaves one blank between them.
    const ui::WindowId window = ui::openWindow(8, 5, 10, 71, ui::kDialogFrame);
    ui::printAt(0, 0, ui::kAttrNormal, " Enter Rescan_CMD:");
    // A command keeps its case: Linux names are case-sensitive.
    ui::editField({.row = 0,
                   .col = 19,
                   .value = &config().rescanCommand,
                   .width = static_cast<int>(kRescanCommandCap)});
    platform::trim(config().rescanCommand);
    ui::closeWindow(window);
    ui::showCursor(false);
}

// Only the texts go back; the flags in config() and the mouse mode keep their values.
void resetStatusTexts() { theTexts = StatusTexts{}; }

}  // namespace settings
