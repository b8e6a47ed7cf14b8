/*
 * Each menu choice changes a setting or a screen mode and rewrites the last three characters of
 * the item's text to match. The message flags and switches live in the config, and the texts only
 * mirror them. Choices flip both sides separately, so syncStatusTexts must have matched them
 * first. The changes stay in memory until the flags are saved.
 */
#include "app/status_items.h"

#include <string_view>

#include "settings/config.h"
#include "settings/settings_file.h"
#include "setup/setup_forms.h"
#include "ui/boxes.h"
#include "ui/keys.h"
#include "ui/menu.h"
#include "ui/palette.h"
#include "ui/screen.h"
#include "ui/window.h"

namespace app {

namespace {

using settings::StatusFlags;

// "Crash    YES" gives "YES". The text must have at least three characters, or substr throws, and
// the view holds only while the text is unchanged.
std::string_view stateOf(const std::string& text) {
    return std::string_view(text).substr(text.size() - 3);
}
bool saysYes(const std::string& text) { return stateOf(text) == "YES"; }
// States are padded to three characters, so "ON " and "OFF" replace each other without changing
// the length.
bool saysOn(const std::string& text) { return stateOf(text) == "ON "; }

void setState(std::string& text, std::string_view state) {
    text.replace(text.size() - 3, 3, state);
}
void setYesNo(std::string& text, bool yes) { setState(text, yes ? "YES" : "NO "); }
void flipYesNo(std::string& text) { setYesNo(text, !saysYes(text)); }
void flipOnOff(std::string& text) { setState(text, stateOf(text) == "OFF" ? "ON " : "OFF"); }

// Any value but 0 counts as on: 5 becomes 0, then 1.
uint8_t toggled(uint8_t value) { return value == 0 ? 1 : 0; }

// Gives a pointer to const for const texts and a writable one otherwise. It is null for a tag
// without a text, so callers that dereference it must pass only the seven tags below.
template <typename Texts>
auto* textOf(Texts& theTexts, MenuTag tag) {
    using Text = decltype(&theTexts.crash);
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
            // The null needs the type of the other returns, or the return type could not be
            // deduced.
            return Text{nullptr};
    }
}

// Shows the item's text as it now is.
void showText(const StatusTexts& texts, MenuTag tag) {
    ui::setItemText(tagNumber(tag), *textOf(texts, tag));
}

void setChoosable(MenuTag tag, bool choosable) {
    ui::setChoosable(tagNumber(tag), choosable);
    ui::markRedraw(tagNumber(tag));
}

// Crash or Hold: only while the other is clear; the other item can be chosen
// again only while this one is off.
void toggleExclusive(StatusTexts& texts, StatusFlags& flags, StatusFlags bit, StatusFlags excluding,
                     MenuTag tag, MenuTag other) {
    // With Hold set, choosing Crash changes neither flag nor text. With both clear, it sets the
    // Crash bit, shows YES and locks Hold; choosing it again undoes all three.
    if (flags & excluding) return;
    flags ^= bit;
    flipYesNo(*textOf(texts, tag));
    setChoosable(other, !saysYes(*textOf(texts, tag)));
}

}  // namespace

std::string statusText(const StatusTexts& texts, MenuTag tag) {
    const std::string* text = textOf(texts, tag);
    return text ? *text : std::string();
}

void syncStatusTexts(StatusTexts& theTexts, const settings::Config& settings) {
    setYesNo(theTexts.crash, settings.statusFlags & fido::kFlagCrash);
    setYesNo(theTexts.direct, settings.statusFlags & fido::kFlagDirect);
    setYesNo(theTexts.hold, settings.statusFlags & fido::kFlagHold);
    setYesNo(theTexts.rescan, settings.rescanEnabled != 0);
    setYesNo(theTexts.rqMsg, settings.thanksEnabled != 0);
    // Mouse and Full are left out, as their state is not taken from the config.
    for (MenuTag tag :
         {MenuTag::Crash, MenuTag::Direct, MenuTag::Hold, MenuTag::Rescan, MenuTag::RqMsg}) {
        showText(theTexts, tag);
    }
}

void applyInitialItemStates(const StatusTexts& theTexts) {
    // Only locks items and never unlocks one, so it relies on a menu whose items can still be
    // chosen.
    if (saysYes(theTexts.crash)) setChoosable(MenuTag::Hold, false);
    if (saysYes(theTexts.hold)) setChoosable(MenuTag::Crash, false);
    // Full is locked whatever its text says, until mouseItem turns the mouse on.
    setChoosable(MenuTag::MouseFull, false);
}

void statusItem(StatusTexts& theTexts, settings::Config& settings, MenuTag tag) {
    switch (tag) {
        case MenuTag::Crash:
            toggleExclusive(theTexts, settings.statusFlags, fido::kFlagCrash, fido::kFlagHold, tag,
                            MenuTag::Hold);
            break;
        case MenuTag::Direct:
            settings.statusFlags ^= fido::kFlagDirect;
            flipYesNo(theTexts.direct);
            break;
        case MenuTag::Hold:
            toggleExclusive(theTexts, settings.statusFlags, fido::kFlagHold, fido::kFlagCrash, tag,
                            MenuTag::Crash);
            break;
        case MenuTag::Rescan:
            settings.rescanEnabled = toggled(settings.rescanEnabled);
            flipYesNo(theTexts.rescan);
            // Asked after the switch has flipped, because the check reads the new value.
            if (settings::rescanCommandDue(settings)) setup::promptRescanCommand(settings);
            break;
        case MenuTag::RqMsg:
            settings.thanksEnabled = toggled(settings.thanksEnabled);
            flipYesNo(theTexts.rqMsg);
            break;
        default:
            // Leaves before showText, which would dereference null for a tag without a text.
            return;
    }
    showText(theTexts, tag);
}

void mouseItem(StatusTexts& theTexts, MenuTag tag) {
    if (tag == MenuTag::MouseOn) {
        flipOnOff(theTexts.mouse);
        const bool on = saysOn(theTexts.mouse);
        // Without a mouse the texts change but the mode stays off.
        if (!on) {
            ui::setMouseMode(ui::MouseMode::Off);
        } else if (ui::resetMouse()) {
            ui::setMouseMode(ui::MouseMode::PointAndShoot);
        }
        // Follows the text, not the mouse found: Full can be chosen even when resetMouse fails.
        setChoosable(MenuTag::MouseFull, on);
    } else if (tag == MenuTag::MouseFull) {
        flipOnOff(theTexts.full);
        if (saysOn(theTexts.full)) {
            if (ui::resetMouse()) ui::setMouseMode(ui::MouseMode::Full);
        } else if (ui::mouseMode() != ui::MouseMode::Off) {
            ui::setMouseMode(ui::MouseMode::PointAndShoot);
        }
    } else {
        return;
    }
    showText(theTexts, tag);
}

void videoItem(MenuTag tag) {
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
            // Another tag leaves the rows, the cursor and the menu untouched.
            return;
    }
    ui::showCursor(false);
    ui::markRedraw(tagNumber(tag));
}

void saveFlagsItem(settings::Settings& settings) {
    if (settings::saveStatusFlags(settings)) {
        ui::messageBox("Flags saved succesfully!", "");
    } else {
        ui::errorBox("Error occured saving flags!", "Check your VARO.SYS");
    }
}

}  // namespace app
