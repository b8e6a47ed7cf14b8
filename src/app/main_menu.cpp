/*
 * Holds the menu as one static table of rows and turns it into the tree that the menu engine runs.
 * buildMainMenu goes through the bar places, finds the row of each by its tag, and for a place
 * with a window collects the rows that name it as parent into a pull-down. The finished tree lies
 * in run.menu and is then registered. Its items keep references to the run and to the table rows,
 * so the run must outlive them. Choosing an item calls its row's function with the run and the
 * tag, while the help line goes from the engine's current tag back to the table.
 */
#include "app/main_menu.h"

#include <functional>
#include <optional>
#include <vector>

#include "app/about_shell.h"
#include "app/nodelist_unpacker.h"
#include "app/quit.h"
#include "app/run.h"
#include "app/status_items.h"
#include "compare/new_files.h"
#include "filelist/list_choice.h"
#include "platform/text.h"
#include "request/generate_dialog.h"
#include "request/request_buffer.h"
#include "request/request_editor.h"
#include "request/target_entry.h"
#include "settings/config.h"
#include "setup/setup_editor.h"
#include "ui/boxes.h"
#include "ui/help_line.h"
#include "ui/palette.h"
#include "ui/screen.h"

namespace app {

namespace {

// One row of the menu table. A status item names no text: it shows the
// live text that its own module keeps. A pull-down's items name the bar
// item they hang from.
struct Entry {
    // Must be unique in the table, since entryFor stops at the first row with the tag.
    MenuTag tag;
    MenuTag parent;  // MenuTag::None: on the main bar
    // Null for a status item; itemFor then takes the text from statusText by the row's tag.
    const char* text;
    char hotKey;
    // For Rescan this text is not the one shown: helpText picks one by the mailer settings before
    // it looks at the table.
    const char* help;
    // Empty for a bar item that just opens its pull-down. The tag is passed along so that one
    // function can serve several rows, as statusFlagItem does for five.
    std::function<void(Run&, MenuTag)> action;
};

// Three texts for the single Rescan item; helpText chooses among them by the mailer in the
// settings.
const char* const kRescanHelpFrontdoor = "Enable/disable FD's rescann after creating the msg";
const char* const kRescanHelpBinkley = "Enable/disable Binkley mode rescan - execute rescan_cmd";
const char* const kRescanHelpBinkd = "Enable/disable poll after creating the request";

using enum MenuTag;

// The item functions, each bound to the run and told its own tag.
void setupItem(Run& run, MenuTag) {
    // The unpacker is made anew on each call, from the configuration and the unpack limit as they
    // stand at that moment.
    setup::runSetupEditor(run.settings, run.users, run.log,
                          nodelistUnpacker(run.settings.config, run.chosen.unpackLimit));
}
void requestListItem(Run& run, MenuTag) {
    filelist::Browsing browsing = run.browsing();
    filelist::requestList(browsing);
}
void filelistsItem(Run& run, MenuTag) {
    // An empty result means there is no comparison to report, so the log gets a line only when one
    // was done.
    if (const std::optional<compare::Comparison> done =
            compare::compareFilelists(run.settings.config, run.chosen)) {
        run.log.write(platform::LogMark::Event, compare::comparisonLogText(*done));
    }
}
void getFromItem(Run& run, MenuTag) {
    request::RequestRoad road = run.road();
    request::enterRequestTarget(road);
}
void magicItem(Run& run, MenuTag) {
    request::RequestRoad road = run.road();
    request::pickMagicName(road);
}
void clearItem(Run& run, MenuTag) { request::clearRequestBuffer(run.buffer); }
void dialogItem(Run& run, MenuTag tag) {
    request::RequestRoad road = run.road();
    // Serves two rows. SendMsg is told apart by its tag; whatever else is bound here enters the
    // dialog as EditBuffer.
    request::generateRequestDialog(road, tag == SendMsg ? request::DialogEntry::SendMsg
                                                        : request::DialogEntry::EditBuffer);
}
void editMessageItem(Run& run, MenuTag) {
    request::RequestRoad road = run.road();
    request::editWaitingRequests(road);
}
void statusFlagItem(Run& run, MenuTag tag) { statusItem(run.statusTexts, run.settings.config, tag); }
void mouseMenuItem(Run& run, MenuTag tag) { mouseItem(run.statusTexts, tag); }
void videoMenuItem(Run&, MenuTag tag) { videoItem(tag); }
void saveFlagsMenuItem(Run& run, MenuTag) { saveFlagsItem(run.settings); }
void quitItem(Run& run, MenuTag) { quitProgram(run.quitHandler); }
void aboutItem(Run&, MenuTag) { showAbout(); }
void shellItem(Run&, MenuTag) { dosShell(); }

// The order of rows matters: the rows of one parent appear in their pull-down in this order, and
// the first of them is highlighted at the start. Hot keys need to differ only within one menu, so
// 'M' can serve Main on the bar, Magic under Request and Message under Edit. The table is static
// because the items' actions keep references to its rows.
const std::vector<Entry>& entries() {
    static const std::vector<Entry> table = {
        {Main, None, "Main", 'M', "Main Menu - Info & Dosshell", nullptr},
        {About, Main, "About", 'A', "Information ABOUT VARO 1.40", aboutItem},
        {Dosshell, Main, "Dosshell", 'D', "Shell to DOS", shellItem},
        {Setup, None, "Setup", 'S', "Setup and Save your system parameters",
         setupItem},
        {Request, None, "Request", 'R', "Specify paramters & generate request messages", nullptr},
        {RequestList, Request, "Request List", 'R', "Filelists to VIEW & REQUEST files",
         requestListItem},
        {Filelists, Request, "Filelists", 'F', "Filelists to compare for NEW files",
         filelistsItem},
        {GetFrom, Request, "Get From", 'G', "Enter parameters from system to request from",
         getFromItem},
        {Magic, Request, "Magic", 'M', "List of MAGIC-Filenames to request",
         magicItem},
        {Clear, Request, "Clear", 'C', "Clears the File-request buffer",
         clearItem},
        {SendMsg, Request, "Send msg", 'S', "Generate the file-request message",
         dialogItem},
        {Edit, None, "Edit", 'E', "Edit menu", nullptr},
        {EditBuffer, Edit, "Buffer", 'B', "Edit request buffer",
         dialogItem},
        {EditMessage, Edit, "Message", 'M', "Edit request messages in netmail directory",
         editMessageItem},
        {MsgStatus, None, "MsGstatus", 'G', "Status flags of the request message (HOLD,CRASH etc)",
         nullptr},
        {Crash, MsgStatus, nullptr, 'C', "Sets the 'CRASH' bit of the message",
         statusFlagItem},
        {Direct, MsgStatus, nullptr, 'D', "Sets the 'DIRECT' bit of the message",
         statusFlagItem},
        {Hold, MsgStatus, nullptr, 'H', "Sets the 'HOLD' bit of the message", statusFlagItem},
        {Rescan, MsgStatus, nullptr, 'R', kRescanHelpBinkley, statusFlagItem},
        {RqMsg, MsgStatus, nullptr, 'M', "Enable/Disable sending the thanks message",
         statusFlagItem},
        {SaveFlags, MsgStatus, "Save Flags  ", 'S', "Save the status flags",
         saveFlagsMenuItem},
        {Mouse, None, "MOuse", 'O', "Mouse support: point & shoot, or full mouse control", nullptr},
        {MouseOn, Mouse, nullptr, 'M',
         "Enables/Disables (point & shoot), if available, - guess what?", mouseMenuItem},
        {MouseFull, Mouse, nullptr, 'F',
         "Enables/Disables FULL mouse support (cursor movements & keyhits)", mouseMenuItem},
        {Video, None, "Video", 'V', "Set display lines EGA/VGA", nullptr},
        {Lines25, Video, "25 lines", '2', "Set normal display mode", videoMenuItem},
        {Lines43, Video, "43 lines", '4', "Set EGA display mode (43 lines)", videoMenuItem},
        {Lines50, Video, "50 lines", '5', "Set VGA display mode (50 lines)", videoMenuItem},
        {Quit, None, "QUIT", 'Q', "QUIT the VARO 1.40", quitItem},
    };
    return table;
}

// Gives null for a tag without a row, such as None. helpText allows for that; buildMainMenu does
// not, so each tag in kBarPlaces needs a row in the table.
const Entry* entryFor(MenuTag tag) {
    for (const Entry& entry : entries()) {
        if (entry.tag == tag) return &entry;
    }
    return nullptr;
}

// Where each bar item stands, and the window of its pull-down.
struct BarPlace {
    MenuTag tag;
    int col;
    // The numbers are top, left, bottom and right, frame included.
    ui::WindowRect pullDown;  // top 0: no pull-down
    uint8_t disabled;
};

// Window sizes are set by hand and must follow the table. The bottom row is the number of items
// plus 2 for the frame: Request has 6 items and runs from row 1 to row 8, Video has 3 and ends at
// row 5. A row added to a pull-down therefore needs its bottom raised by one. The left edge stands
// one column before the bar text, as with Request at 18 and its window at 17.
const BarPlace kBarPlaces[] = {
    {Main, 3, {1, 2, 4, 17}, ui::kAttrDisabledDark},
    {Setup, 10, {}, ui::kAttrDisabled},
    {Request, 18, {1, 17, 8, 32}, ui::kAttrDisabledDark},
    {Edit, 28, {1, 27, 4, 42}, ui::kAttrDisabledDark},
    {MsgStatus, 35, {1, 34, 8, 49}, ui::kAttrDisabled},
    {Mouse, 47, {1, 46, 4, 61}, ui::kAttrDisabled},
    {Video, 55, {1, 54, 5, 69}, ui::kAttrDisabled},
    {Quit, 72, {}, ui::kAttrDisabled},
};

ui::MenuItem itemFor(Run& run, const Entry& entry, int row, int col) {
    ui::MenuItem item;
    item.row = row;
    item.col = col;
    item.text = entry.text ? std::string(entry.text) : statusText(run.statusTexts, entry.tag);
    item.hotKey = entry.hotKey;
    item.tag = tagNumber(entry.tag);
    // Both captures are references: the row lives in the static table, and the run must live as
    // long as the item. A row without a function leaves the item's action empty.
    if (entry.action) item.action = [&run, &entry] { entry.action(run, entry.tag); };
    const settings::Config& config = run.settings.config;
    // The configuration is captured by reference, so a mailer changed in the setup shows in the
    // next help line without building the menu again.
    item.before = [&config] { writeHelpLine(config); };
    item.after = [&config] { writeHelpLine(config); };
    return item;
}

ui::Menu* buildPullDown(Run& run, const BarPlace& place) {
    // The deque keeps its elements in place when more are added. The bar items hold pointers to
    // these menus, and in a vector a later pull-down could leave the earlier pointers dangling.
    ui::Menu& menu = run.menu.pullDowns.emplace_back();
    menu.top = place.pullDown.top;
    menu.left = place.pullDown.left;
    menu.bottom = place.pullDown.bottom;
    menu.right = place.pullDown.right;
    menu.frame = ui::WindowFrame{.style = ui::FrameStyle::DoubleTop,
                                 .frameAttr = ui::kAttrFrame,
                                 .textAttr = ui::kAttrPullDownWindow,
                                 .shadow = true};
    menu.colours = ui::MenuColours{.disabled = place.disabled};
    // Counts only the rows that belong here, since the increment runs just for a match. For
    // Request this puts RequestList on row 0, Filelists on row 1 and so on to SendMsg on row 5.
    int row = 0;
    for (const Entry& entry : entries()) {
        if (entry.parent == place.tag) menu.items.push_back(itemFor(run, entry, row++, 1));
    }
    // Needs at least one item: a bar place with a window must have a row in the table that names
    // it as parent.
    menu.initialTag = menu.items.front().tag;
    return &menu;
}

}  // namespace

std::string helpText(MenuTag tag, const settings::Config& config) {
    if (tag == MenuTag::Rescan) {
        // The outbound test comes first, so it wins even when the mailer type contains
        // "Frontdoor". Without an outbound, a mailer that is not Frontdoor gets the Binkley text.
        if (settings::usesOutbound(config)) return kRescanHelpBinkd;
        bool frontdoor = platform::containsNoCase(config.mailerType, "Frontdoor");
        return frontdoor ? kRescanHelpFrontdoor : kRescanHelpBinkley;
    }
    const Entry* entry = entryFor(tag);
    return entry ? entry->help : "";
}

void writeHelpLine(const settings::Config& config) {
    // The engine knows tags as plain numbers. A number that no row has converts as well and leads
    // to an empty help text.
    const MenuTag tag = menuTag(ui::currentTag());
    // The help of Filelists has always been padded to 76 columns only.
    ui::showHelpText(helpText(tag, config), tag == MenuTag::Filelists ? 76 : ui::kScreenCols);
}

ui::Menu& buildMainMenu(Run& run) {
    // A second call gives back the same bar; going on would append its items again and register
    // the tree twice.
    if (run.menu.built) return run.menu.bar;
    ui::Menu& bar = run.menu.bar;
    bar.top = 0;
    bar.left = 0;
    bar.bottom = 0;
    bar.right = 78;
    bar.frame = ui::WindowFrame{.style = ui::FrameStyle::None};
    bar.horizontal = true;
    bar.initialTag = tagNumber(MenuTag::Main);
    for (const BarPlace& place : kBarPlaces) {
        // The row is always 0, as the bar is one line high; only the column differs from place to
        // place.
        ui::MenuItem item = itemFor(run, *entryFor(place.tag), 0, place.col);
        // The pull-down is attached before the item is copied into the bar, so that the copy
        // carries the pointer.
        if (place.pullDown.top != 0) item.pullDown = buildPullDown(run, place);
        bar.items.push_back(item);
    }
    ui::registerMenuTree(bar);
    // Set only after the registration, because the destructor of MainMenu takes it as the sign
    // that there is a tree to unregister.
    run.menu.built = true;
    return bar;
}

}  // namespace app
