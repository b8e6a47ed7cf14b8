#include "app/main_menu.h"

#include <deque>
#include <functional>
#include <vector>

#include "app/about_shell.h"
#include "app/quit.h"
#include "platform/text.h"
#include "request/generate_dialog.h"
#include "request/request_buffer.h"
#include "settings/config.h"
#include "settings/settings_file.h"
#include "settings/setup_editor.h"
#include "settings/status_flags.h"
#include "ui/boxes.h"
#include "ui/help_line.h"
#include "ui/screen.h"

namespace app {

namespace {

constexpr uint8_t kAttrMenuText = 0x07;
constexpr uint8_t kAttrHotKey = 0x0E;
constexpr uint8_t kAttrMenuBar = 0x71;
constexpr uint8_t kAttrDisabledBright = 0x06;  // main bar, MsGstatus, MOuse, Video
constexpr uint8_t kAttrDisabledDark = 0x00;    // Main, Request, Edit
constexpr uint8_t kAttrPullDownFrame = 0x0B;
constexpr uint8_t kAttrPullDownWindow = 0x10;

// One row of the menu table. A status item names no text: it shows the
// live text that its own module rewrites in place.
struct Entry {
    int tag;
    const char* text;
    char hotKey;
    const char* help;
    std::function<void()> action;
};

void notYetAvailable() { ui::messageBox("This function is not available in this release.", ""); }

const char* const kRescanHelpFrontdoor = "Enable/disable FD's rescann after creating the msg";
const char* const kRescanHelpBinkley = "Enable/disable Binkley mode rescan - execute rescan_cmd";

const std::vector<Entry>& entries() {
    static const std::vector<Entry> table = {
        {10, "Main", 'M', "Main Menu - Info & Dosshell", nullptr},
        {11, "About", 'A', "Information ABOUT VARO 1.40", showAbout},
        {12, "Dosshell", 'D', "Shell to DOS", dosShell},
        {20, "Setup", 'S', "Setup and Save your system parameters", settings::runSetupEditor},
        {30, "Request", 'R', "Specify paramters & generate request messages", nullptr},
        {31, "Request List", 'R', "Filelists to VIEW & REQUEST files", notYetAvailable},
        {32, "Filelists", 'F', "Filelists to compare for NEW files", notYetAvailable},
        {33, "Get From", 'G', "Enter parameters from system to request from",
         request::enterRequestTarget},
        {34, "Magic", 'M', "List of MAGIC-Filenames to request", request::pickMagicName},
        {35, "Clear", 'C', "Clears the File-request buffer", request::clearRequestBuffer},
        {36, "Send msg", 'S', "Generate the file-request message",
         [] { request::generateRequestDialog(); }},
        {40, "Edit", 'E', "Edit menu", nullptr},
        {41, "Buffer", 'B', "Edit request buffer", [] { request::generateRequestDialog(); }},
        {42, "Message", 'M', "Edit request messages in netmail directory", notYetAvailable},
        {50, "MsGstatus", 'G', "Status flags of the request message (HOLD,CRASH etc)", nullptr},
        {51, nullptr, 'C', "Sets the 'CRASH' bit of the message", settings::statusItem},
        {52, nullptr, 'D', "Sets the 'DIRECT' bit of the message", settings::statusItem},
        {53, nullptr, 'H', "Sets the 'HOLD' bit of the message", settings::statusItem},
        {54, nullptr, 'R', kRescanHelpBinkley, settings::statusItem},
        {55, nullptr, 'M', "Enable/Disable sending the thanks message", settings::statusItem},
        {56, "Save Flags  ", 'S', "Save the status flags", [] { settings::saveStatusFlags(); }},
        {70, "MOuse", 'O', "Mouse support: point & shoot, or full mouse control", nullptr},
        {71, nullptr, 'M', "Enables/Disables (point & shoot), if available, - guess what?",
         settings::mouseItem},
        {72, nullptr, 'F', "Enables/Disables FULL mouse support (cursor movements & keyhits)",
         settings::mouseItem},
        {80, "Video", 'V', "Set display lines EGA/VGA", nullptr},
        {81, "25 lines", '2', "Set normal display mode", settings::videoItem},
        {82, "43 lines", '4', "Set EGA display mode (43 lines)", settings::videoItem},
        {83, "50 lines", '5', "Set VGA display mode (50 lines)", settings::videoItem},
        {90, "QUIT", 'Q', "QUIT the VARO 1.40", quitProgram},
    };
    return table;
}

const Entry* entryFor(int tag) {
    for (const Entry& entry : entries()) {
        if (entry.tag == tag) return &entry;
    }
    return nullptr;
}

struct PullDownPlace {
    int barTag;
    int top, left, bottom, right;
    uint8_t disabled;
};

const PullDownPlace kPullDowns[] = {
    {10, 1, 2, 4, 17, kAttrDisabledDark},    {30, 1, 17, 8, 32, kAttrDisabledDark},
    {40, 1, 27, 4, 42, kAttrDisabledDark},   {50, 1, 34, 8, 49, kAttrDisabledBright},
    {70, 1, 46, 4, 61, kAttrDisabledBright}, {80, 1, 54, 5, 69, kAttrDisabledBright},
};

const int kBarColumns[][2] = {{10, 3},  {20, 10}, {30, 18}, {40, 28},
                              {50, 35}, {70, 47}, {80, 55}, {90, 72}};

struct MenuState {
    ui::Menu bar;
    std::deque<ui::Menu> pullDowns;
    std::deque<std::string> labels;
    bool built = false;
};

MenuState state;

std::string* textFor(const Entry& entry) {
    if (entry.text == nullptr) return settings::statusText(entry.tag);
    state.labels.emplace_back(entry.text);
    return &state.labels.back();
}

ui::MenuItem itemFor(const Entry& entry, int row, int col) {
    ui::MenuItem item;
    item.row = row;
    item.col = col;
    item.text = textFor(entry);
    item.hotKey = entry.hotKey;
    item.tag = entry.tag;
    item.action = entry.action;
    item.before = writeHelpLine;
    item.after = writeHelpLine;
    return item;
}

ui::Menu* buildPullDown(const PullDownPlace& place) {
    ui::Menu& menu = state.pullDowns.emplace_back();
    menu.top = place.top;
    menu.left = place.left;
    menu.bottom = place.bottom;
    menu.right = place.right;
    menu.frame =
        ui::WindowFrame{ui::FrameStyle::DoubleTop, kAttrPullDownFrame, kAttrPullDownWindow, true};
    menu.colours = ui::MenuColours{kAttrMenuText, kAttrHotKey, kAttrMenuBar, place.disabled};
    int row = 0;
    for (const Entry& entry : entries()) {
        // A pull-down holds the tags of its bar item's tens.
        if (entry.tag / 10 == place.barTag / 10 && entry.tag != place.barTag) {
            menu.items.push_back(itemFor(entry, row++, 1));
        }
    }
    menu.initialTag = menu.items.front().tag;
    return &menu;
}

}  // namespace

std::string helpText(int tag) {
    if (tag == 54) {
        bool frontdoor = platform::containsNoCase(settings::config().mailerType, "Frontdoor");
        return frontdoor ? kRescanHelpFrontdoor : kRescanHelpBinkley;
    }
    const Entry* entry = entryFor(tag);
    return entry ? entry->help : "";
}

void writeHelpLine() {
    int tag = ui::currentTag();
    // The help of tag 32 has always been padded to 76 columns only.
    ui::showHelpText(helpText(tag), tag == 32 ? 76 : ui::kScreenCols);
}

ui::Menu& buildMainMenu() {
    if (state.built) return state.bar;
    ui::Menu& bar = state.bar;
    bar.top = 0;
    bar.left = 0;
    bar.bottom = 0;
    bar.right = 78;
    bar.frame = ui::WindowFrame{ui::FrameStyle::None, kAttrMenuText, kAttrMenuText, false};
    bar.horizontal = true;
    bar.colours = ui::MenuColours{kAttrMenuText, kAttrHotKey, kAttrMenuBar, kAttrDisabledBright};
    bar.initialTag = 10;
    for (const auto& [tag, col] : kBarColumns) {
        ui::MenuItem item = itemFor(*entryFor(tag), 0, col);
        for (const PullDownPlace& place : kPullDowns) {
            if (place.barTag == tag) item.pullDown = buildPullDown(place);
        }
        bar.items.push_back(item);
    }
    ui::registerMenuTree(bar);
    state.built = true;
    return bar;
}

void resetMainMenu() {
    if (state.built) ui::unregisterMenuTree(state.bar);
    state.bar = ui::Menu{};
    state.pullDowns.clear();
    state.labels.clear();
    state.built = false;
}

}  // namespace app
