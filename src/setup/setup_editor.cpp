/*
 * Runs the setup menu on the Settings it is given and, if the operator agrees, writes them and
 * indexes the user list anew. runSetupEditor gathers what a run needs in one Editor, and each menu
 * item carries a function that calls setupItem with that Editor and its own tag. The swapping item
 * runs a nested menu whose items take the same path. Edits go straight into the configuration, so
 * a declined save leaves them in memory. The write comes before the index, and a failed write ends
 * the save.
 */
#include "setup/setup_editor.h"

#include <array>
#include <functional>
#include <iterator>
#include <string>
#include <string_view>
#include <vector>

#include "fido/node_address.h"
#include "platform/text.h"
#include "settings/config.h"
#include "settings/settings_file.h"
#include "setup/setup_forms.h"
#include "ui/boxes.h"
#include "ui/form.h"
#include "ui/help_line.h"
#include "ui/menu.h"
#include "ui/picklist.h"
#include "ui/screen.h"
#include "ui/window.h"
#include "userlist/index_screen.h"

namespace setup {

namespace {

using namespace settings;

// The tags of the editor's own menu and its swapping menu.
enum class MenuTag : int {
    SetupMailer = 100,
    SetupNetmail = 101,
    SetupSystem = 102,
    SetupUserlist = 103,
    SetupName = 104,
    SetupAddress = 105,
    SetupBaud = 107,
    SetupLists = 108,
    SetupPackers = 109,
    SetupSwapping = 110,
    // setupItem compares tags by value with this one: those below belong to the setup window,
    // those from here up to the swapping window. A new setup item needs a number under 120.
    SwapOn = 120,
    UseEms = 121,
    SwapPath = 122,
};

// The help line while the mailer item is the current one: what each type
// does with a request.
constexpr std::string_view kMailerHelp =
    "binkd: binkd/ifcico outbound (.req); Frontdoor, Binkley: FileRequest netmail";

constexpr int kValueCol = 15;
constexpr int kLabelBarWidth = 14;

// Rows of the setup window.
constexpr int kRowMailer = 1;
constexpr int kRowBaud = 7;
constexpr int kRowLists = 8;
constexpr int kRowPackers = 9;
constexpr int kRowSwapping = 10;

struct ItemSpec {
    int row;
    const char* label;
    char hotKey;
    MenuTag tag;
};

// The row numbers are used again as plain numbers in setupItem and drawSetupWindow, so a moved
// item has to be moved there too. The hot key of SWapping is W, as S is taken by Systempath.
constexpr ItemSpec kSetupItems[] = {
    {1, "Mailer      :", 'M', MenuTag::SetupMailer},
    {2, "Netmailpath :", 'N', MenuTag::SetupNetmail},
    {3, "Systempath  :", 'S', MenuTag::SetupSystem},
    {4, "Fidouserpath:", 'F', MenuTag::SetupUserlist},
    {5, "Your Name   :", 'Y', MenuTag::SetupName},
    {6, "Your Address:", 'A', MenuTag::SetupAddress},
    {7, "Baudrate    :", 'B', MenuTag::SetupBaud},
    {8, "Lists       :", 'L', MenuTag::SetupLists},
    {9, "Packer      :", 'P', MenuTag::SetupPackers},
    {10, "SWapping    :", 'W', MenuTag::SetupSwapping},
};
constexpr ItemSpec kSwapItems[] = {
    {1, "Swapping    :", 'S', MenuTag::SwapOn},
    {2, "Use EMS     :", 'E', MenuTag::UseEms},
    {3, "Path        :", 'P', MenuTag::SwapPath},
};

// One run of the editor.
struct Editor {
    // Held by reference: edits reach the caller's settings at once, and the caller's objects have
    // to outlive the editor.
    Settings& settings;
    userlist::UserList& users;
    platform::Log& log;
    const nodelist::Unpacker& unpack;
    std::string helpLine;  // what the help line said when the editor started
    bool settingsChanged = false;
    std::string baudText;

    Config& config() { return settings.config; }
};

// buildMenu needs this declaration ahead of it, because setupItem itself leads back to buildMenu
// through the swapping menu.
void setupItem(Editor& editor, MenuTag tag);

// Our own address must be whole: requests are addressed from it, a short
// one would make every request go to ourselves, and from zone 0 none could
// be written.
bool checkOwnAddress(std::string& text) {
    // Trimmed in place, so the text that passes is the text that stays. An empty one passes too,
    // which lets the address be left out.
    platform::trim(text);
    if (text.empty() || fido::parseFullAddress(text)) return true;
    ui::messageBox("Invalid Adress!", "");
    return false;
}

template <std::size_t N>
ui::Menu buildMenu(Editor& editor, const ItemSpec (&specs)[N], const ui::WindowRect& rect) {
    ui::Menu menu;
    menu.top = rect.top;
    menu.left = rect.left;
    menu.bottom = rect.bottom;
    menu.right = rect.right;
    menu.frame = {.style = ui::FrameStyle::DoubleTop,
                  .frameAttr = ui::kAttrFrame,
                  .textAttr = ui::kAttrSetupWindow,
                  .shadow = true};
    menu.initialTag = static_cast<int>(specs[0].tag);
    for (std::size_t i = 0; i < N; ++i) {
        ui::MenuItem item;
        item.row = specs[i].row;
        item.text = specs[i].label;
        item.hotKey = specs[i].hotKey;
        item.tag = static_cast<int>(specs[i].tag);
        // The tag is copied into the function because the loop variable is gone when the item is
        // chosen. The editor is taken by reference and has to outlive the menu.
        item.action = [&editor, tag = specs[i].tag] { setupItem(editor, tag); };
        item.barWidth = kLabelBarWidth;
        if (specs[i].tag == MenuTag::SetupMailer) {
            // Only the mailer item changes the help line, so only it has to put the saved one back
            // on leaving.
            item.before = [] { ui::showHelpText(kMailerHelp); };
            item.after = [&editor] { ui::showHelpText(editor.helpLine); };
        }
        menu.items.push_back(item);
    }
    return menu;
}

std::string padded(std::string_view text, std::size_t width) {
    std::string out(text);
    // Only lengthens: the blanks wipe what a longer value left behind, and a text over the width
    // stays whole.
    if (out.size() < width) out.resize(width, ' ');
    return out;
}

void showValue(int row, std::string_view text) {
    ui::printAt(row, kValueCol, ui::kAttrValue, text);
}

void rebuildBaudText(Editor& editor) { editor.baudText = std::to_string(editor.config().baudRate); }

void showBaud(const Editor& editor) {
    // Clears six columns first, or 1200 written over 19200 would read 12000.
    showValue(kRowBaud, std::string(6, ' '));
    showValue(kRowBaud, editor.baudText);
}

// Counting trims the paths and commands in place.
template <typename Slots, typename Member>
int countDefined(Slots& slots, Member member) {
    int count = 0;
    for (auto& slot : slots) {
        platform::trim(slot.*member);
        if (!(slot.*member).empty()) ++count;
    }
    return count;
}

void showSummaries(Config& config) {
    const int lists = countDefined(config.filelists, &FilelistSlot::path);
    showValue(kRowLists, lists == 0 ? "No filelists defined!       "
                                    : "Defined " + std::to_string(lists) + " filelists           ");
    const int packers = countDefined(config.packers, &PackerSlot::command);
    showValue(kRowPackers, packers == 0 ? "No prgs defined!                      "
                                        : "Defined " + std::to_string(packers) +
                                              " prg(s) for uncompressing             ");
    showValue(kRowSwapping,
              config.swapEnabled ? "Enabled                " : "Disabled               ");
}

void drawSetupWindow(Editor& editor) {
    const Config& settings = editor.config();
    rebuildBaudText(editor);
    showSummaries(editor.config());
    ui::setTitle("[ VARO Setup ]", ui::Align::Right, ui::kAttrTitle);
    // Listed by row: rows 1 to 6 take values[0] to values[5], which must match kSetupItems.
    const std::string* values[] = {&settings.mailerType, &settings.netmailPath,
                                   &settings.systemPath, &settings.userlistPath,
                                   &settings.sysopName,  &settings.ownAddress};
    for (int row = 1; row <= 6; ++row) showValue(row, *values[row - 1]);
    showBaud(editor);
}

void drawSwapWindow(const Config& settings) {
    ui::setTitle("[ Swapping ]", ui::Align::Right, ui::kAttrTitle);
    showValue(1, settings.swapEnabled ? "ON " : "OFF");
    showValue(2, settings.useEms ? "YES" : "NO ");
    showValue(3, padded(settings.swapPath, kSwapPathCap));
}

// A one-field form on the value of a row; the value is trimmed afterwards.
void editValue(int row, std::string& value, std::size_t width,
               std::function<bool(std::string&)> validate = {}) {
    ui::editField({row, kValueCol, &value, static_cast<int>(width), false, std::move(validate)});
    ui::showCursor(false);
    platform::trim(value);
    showValue(row, padded(value, width));
}

int pick(std::vector<std::string> entries, int start) {
    ui::PickList list;
    list.entries = std::move(entries);
    list.top = 8;
    list.left = 40;
    list.maxBottom = 14;
    list.frame = {.style = ui::FrameStyle::DoubleTop,
                  .frameAttr = ui::kAttrNormal,
                  .textAttr = ui::kAttrNormal};
    list.start = start;
    const ui::PickResult result = ui::runPickList(list);
    // -1 stands for a list left without a choice; callers test for it before using the index.
    return result.end == ui::PickEnd::Chosen ? result.index : -1;
}

int currentMailer(const Config& settings) {
    // The results are positions in the list of chooseMailer: 0 Frontdoor, 1 Binkley, 2 binkd. A
    // type that matches neither test starts on Frontdoor.
    if (usesOutbound(settings)) return 2;
    return platform::containsNoCase(settings.mailerType, "Binkley") ? 1 : 0;
}

// The mailer's own window: binkd's outbound of the own zone. The field is
// as wide as the screen allows; a longer stored path is kept whole.
void promptOutbound(Config& config) {
    // Starting at column 11, 63 characters end at column 73; within its frame the window from 1 to
    // 77 has columns 0 to 74. A wider field needs a wider window.
    constexpr int kOutboundFieldWidth = 63;
    const ui::WindowId window = ui::openWindow(8, 1, 10, 77, ui::kDialogFrame);
    ui::setTitle("[ binkd ]", ui::Align::Right, ui::kAttrTitle);
    ui::printAt(0, 0, ui::kAttrNormal, " Outbound:");
    // A path keeps its case: Linux names are case-sensitive.
    ui::editField(
        {.row = 0, .col = 11, .value = &config.outboundPath, .width = kOutboundFieldWidth});
    platform::trim(config.outboundPath);
    ui::closeWindow(window);
    ui::showCursor(false);
}

void chooseMailer(Config& settings) {
    // The order must stay that of currentMailer. Binkley is stored with its trailing blanks, and
    // currentMailer still finds it because it searches for the bare name.
    const std::vector<std::string> mailers = {"Frontdoor", "Binkley   ", "binkd"};
    const int chosen = pick(mailers, currentMailer(settings));
    if (chosen < 0) return;
    settings.mailerType = mailers[chosen];
    showValue(kRowMailer, padded(settings.mailerType, kMailerTypeCap));
    // The swap path shares the mailer's few bytes in the settings file.
    if (settings.swapPath.size() > swapPathRoom(settings.mailerType)) {
        settings.swapPath = "/";
        ui::messageBox("Swap path too long for this mailer!", "It is set back to /");
    }
}

void chooseBaud(Editor& editor) {
    const std::vector<std::string> rates = {"1200 ", "2400 ", "4800 ", "9600 ", "14400", "19200"};
    const int chosen = pick(rates, 3);
    if (chosen < 0) return;
    // Reads the digits up to the blank. The cast holds for rates up to 32767, so 19200 fits and
    // 38400 would not.
    editor.config().baudRate = static_cast<int16_t>(platform::leadingNumber(rates[chosen]));
    rebuildBaudText(editor);
    showBaud(editor);
}

bool swapPathFits(const Config& config, std::string& text) {
    // Works on a copy, so the text in the form does not change here. An empty path is measured as
    // /, the one character that swapItem puts in its place.
    std::string path = platform::trimmed(text);
    if (path.empty()) path = "/";
    const std::size_t room = swapPathRoom(config.mailerType);
    if (path.size() <= room) return true;
    ui::messageBox("Swap path too long for VARO.SYS!",
                   "This mailer leaves room for " + std::to_string(room) + " characters");
    return false;
}

void runSwappingMenu(Editor& editor) {
    ui::Menu menu = buildMenu(editor, kSwapItems, {14, 11, 20, 67});
    // The values are drawn through onOpen because printing goes to the active window, which is the
    // swapping one only after it has opened.
    menu.onOpen = [&editor] { drawSwapWindow(editor.config()); };
    // Back in the setup window once the swapping menu has closed.
    ui::runMenu(menu);
    showValue(kRowSwapping, editor.config().swapEnabled ? "Enabled " : "Disabled");
}

void swapItem(Config& settings, MenuTag tag) {
    // Handled ahead of the test for swapping being on, which would otherwise block turning it on.
    if (tag == MenuTag::SwapOn) {
        settings.swapEnabled = settings.swapEnabled ? 0 : 1;
        showValue(1, settings.swapEnabled ? "ON " : "OFF");
        return;
    }
    // EMS and the path mean nothing while swapping is off.
    if (!settings.swapEnabled) return;
    if (tag == MenuTag::UseEms) {
        settings.useEms = settings.useEms ? 0 : 1;
        showValue(2, settings.useEms ? "YES" : "NO ");
    } else if (tag == MenuTag::SwapPath) {
        editValue(3, settings.swapPath, kSwapPathCap,
                  [&settings](std::string& text) { return swapPathFits(settings, text); });
        // Done after the form, so an emptied field becomes / and the row is printed again to show
        // it.
        if (settings.swapPath.empty()) settings.swapPath = "/";
        showValue(3, padded(settings.swapPath, kSwapPathCap));
    }
}

void setupItem(Editor& editor, MenuTag tag) {
    Config& settings = editor.config();
    editor.settingsChanged = true;
    rebuildBaudText(editor);
    // Paths and commands keep their case; so does the name.
    switch (tag) {
        case MenuTag::SetupMailer:
            chooseMailer(settings);
            break;
        case MenuTag::SetupNetmail:
            editValue(2, settings.netmailPath, kPathCap);
            break;
        case MenuTag::SetupSystem:
            editValue(3, settings.systemPath, kPathCap);
            break;
        case MenuTag::SetupUserlist:
            editValue(4, settings.userlistPath, kPathCap);
            break;
        case MenuTag::SetupName:
            editValue(5, settings.sysopName, kSysopNameCap);
            break;
        case MenuTag::SetupAddress:
            editValue(6, settings.ownAddress, kAddressCap, checkOwnAddress);
            break;
        case MenuTag::SetupBaud:
            chooseBaud(editor);
            break;
        case MenuTag::SetupLists:
            editFilelists(settings);
            break;
        case MenuTag::SetupPackers:
            editPackers(settings);
            break;
        case MenuTag::SetupSwapping:
            runSwappingMenu(editor);
            break;
        default:
            swapItem(settings, tag);
            break;
    }
    ui::showCursor(false);
    // Both questions wait until chooseMailer has stored the type. They can also come up when the
    // list was left without a choice, as the tests look at the type in force.
    if (tag == MenuTag::SetupMailer && usesOutbound(settings)) promptOutbound(settings);
    if (tag == MenuTag::SetupMailer && rescanCommandDue(settings)) promptRescanCommand(settings);
    // Printing these with the swapping window active would put setup rows into it, hence the limit
    // to the setup tags.
    if (tag < MenuTag::SwapOn) showSummaries(settings);
}

void saveSettings(Editor& editor) {
    // After a failed write the index is not built: it belongs behind the settings in that same
    // file.
    if (!writeSettings(editor.settings)) {
        ui::errorBox("Could not save VARO.SYS!", "Not enogh disk space?");
        return;
    }
    // The list or its directory may have changed: always indexed afresh.
    if (!editor.config().userlistPath.empty()) {
        // Cleared so that the stamp of the list indexed before is not carried into the new run. An
        // empty path means no list and no index.
        editor.config().userlistStamp = 0;
        userlist::buildUserlistIndexOnScreen(editor.settings, editor.users, editor.log,
                                             editor.unpack);
    }
}

}  // namespace

void runSetupEditor(settings::Settings& settings, userlist::UserList& users, platform::Log& log,
                    const nodelist::Unpacker& unpack) {
    const ui::WindowId previous = ui::activeWindow();
    // The help row is read before the menu opens, because the menu starts on the mailer item,
    // which writes its own text there.
    Editor editor{settings, users, log, unpack, ui::rowText(ui::kHelpRow)};
    rebuildBaudText(editor);

    ui::Menu menu = buildMenu(editor, kSetupItems, {4, 5, 17, 73});
    menu.onOpen = [&editor] { drawSetupWindow(editor); };
    ui::runMenu(menu);

    if (editor.settingsChanged) {
        const ui::QuestionBox box{.row = 8, .col = 27};
        if (ui::questionBox("Save changes [Y,n] ", true, box)) saveSettings(editor);
    }
    ui::showCursor(false);
    if (ui::windowIsOpen(previous)) ui::activateWindow(previous);
}

}  // namespace setup
