/*
 * Lets the operator change the configuration in memory through a menu of labels with their values
 * beside them, and writes it to disk only at the end, after a question. runSetupEditor opens the
 * menu; each choice comes to setupItem, which finds out by tag what to edit. The swapping item
 * opens a second menu from inside that call, and its items come back to the same setupItem. The
 * menu actions take no arguments here, so what a run has to remember sits in theEditor, and the
 * settings are reached through config().
 */
#include "settings/setup_editor.h"

#include <array>
#include <functional>
#include <iterator>
#include <string>
#include <string_view>
#include <vector>

#include "platform/text.h"
#include "request/node_address.h"
#include "settings/config.h"
#include "settings/settings_file.h"
#include "settings/setup_forms.h"
#include "settings/status_flags.h"
#include "ui/boxes.h"
#include "ui/form.h"
#include "ui/menu.h"
#include "ui/picklist.h"
#include "ui/screen.h"
#include "ui/window.h"

namespace settings {

namespace {

constexpr uint8_t kAttrSetupFrame = 0x0B;
constexpr uint8_t kAttrSetupWindow = 0x00;
constexpr uint8_t kAttrValue = 0x03;
constexpr uint8_t kAttrTitle = 0x1E;
constexpr uint8_t kAttrPickList = 0x07;
constexpr uint8_t kAttrQuestion = 0x70;
constexpr int kValueCol = 15;
constexpr int kLabelBarWidth = 14;

constexpr int kTagMailer = 100;
constexpr int kTagNetmail = 101;
constexpr int kTagSystem = 102;
constexpr int kTagUserlist = 103;
constexpr int kTagName = 104;
constexpr int kTagAddress = 105;
constexpr int kTagBaud = 107;
constexpr int kTagLists = 108;
constexpr int kTagPackers = 109;
constexpr int kTagSwapping = 110;
// Tags from here up belong to the swapping menu. setupItem tells the two menus apart by comparing
// with this one, so a new setup item needs a lower tag.
constexpr int kTagSwapOn = 120;
constexpr int kTagUseEms = 121;
constexpr int kTagSwapPath = 122;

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
    int tag;
};

// The rows must agree with the row numbers that setupItem and drawSetupWindow use for the values.
// SWapping has W as its hot key because S already belongs to Systempath.
constexpr ItemSpec kSetupItems[] = {
    {1, "Mailer      :", 'M', kTagMailer},  {2, "Netmailpath :", 'N', kTagNetmail},
    {3, "Systempath  :", 'S', kTagSystem},  {4, "Fidouserpath:", 'F', kTagUserlist},
    {5, "Your Name   :", 'Y', kTagName},    {6, "Your Address:", 'A', kTagAddress},
    {7, "Baudrate    :", 'B', kTagBaud},    {8, "Lists       :", 'L', kTagLists},
    {9, "Packer      :", 'P', kTagPackers}, {10, "SWapping    :", 'W', kTagSwapping},
};
constexpr ItemSpec kSwapItems[] = {
    {1, "Swapping    :", 'S', kTagSwapOn},
    {2, "Use EMS     :", 'E', kTagUseEms},
    {3, "Path        :", 'P', kTagSwapPath},
};

// One run of the editor.
struct EditorState {
    bool settingsChanged = false;
    std::string baudText;
};
EditorState theEditor;

// Declared early because the two need each other: buildMenu hands setupItem to the items, and
// setupItem builds the swapping menu.
void setupItem();

// A menu over the labels, which must outlive it.
template <std::size_t N>
ui::Menu buildMenu(const ItemSpec (&specs)[N], std::array<std::string, N>& labels,
                   const ui::WindowRect& rect) {
    ui::Menu menu;
    menu.top = rect.top;
    menu.left = rect.left;
    menu.bottom = rect.bottom;
    menu.right = rect.right;
    menu.frame = {ui::FrameStyle::DoubleTop, kAttrSetupFrame, kAttrSetupWindow, true};
    menu.initialTag = specs[0].tag;
    for (std::size_t i = 0; i < N; ++i) {
        labels[i] = specs[i].label;
        ui::MenuItem item;
        item.row = specs[i].row;
        item.text = &labels[i];
        item.hotKey = specs[i].hotKey;
        item.tag = specs[i].tag;
        item.action = setupItem;
        item.barWidth = kLabelBarWidth;
        menu.items.push_back(item);
    }
    return menu;
}

// Fills up with blanks so that a shorter value wipes the rest of a longer one on the screen. A
// text over the width is returned whole, not cut.
std::string padded(std::string_view text, std::size_t width) {
    std::string out(text);
    if (out.size() < width) out.resize(width, ' ');
    return out;
}

void showValue(int row, std::string_view text) { ui::printAt(row, kValueCol, kAttrValue, text); }

void rebuildBaudText() { theEditor.baudText = std::to_string(config().baudRate); }

void showBaud() {
    // Six blanks first: after 19200, a plain 1200 would leave the last digit standing.
    showValue(kRowBaud, std::string(6, ' '));
    showValue(kRowBaud, theEditor.baudText);
}

// Counting trims the paths and commands in place.
template <typename Slots, typename Member>
int countDefined(Slots& slots, Member member) {
    int count = 0;
    for (auto& slot : slots) {
        // A slot holding only blanks becomes empty here and is not counted.
        platform::trim(slot.*member);
        if (!(slot.*member).empty()) ++count;
    }
    return count;
}

void showSummaries() {
    const int lists = countDefined(config().filelists, &FilelistSlot::path);
    showValue(kRowLists, lists == 0 ? "No filelists defined!       "
                                    : "Defined " + std::to_string(lists) + " filelists           ");
    const int packers = countDefined(config().packers, &PackerSlot::command);
    showValue(kRowPackers, packers == 0 ? "No prgs defined!                      "
                                        : "Defined " + std::to_string(packers) +
                                              " prg(s) for uncompressing             ");
    showValue(kRowSwapping,
              config().swapEnabled ? "Enabled                " : "Disabled               ");
}

void drawSetupWindow() {
    const Config& settings = config();
    rebuildBaudText();
    showSummaries();
    ui::setTitle("[ VARO Setup ]", ui::Align::Right, kAttrTitle);
    // In the order of rows 1 to 6; row 1 takes values[0].
    const std::string* values[] = {&settings.mailerType, &settings.netmailPath,
                                   &settings.systemPath, &settings.userlistPath,
                                   &settings.sysopName,  &settings.ownAddress};
    for (int row = 1; row <= 6; ++row) showValue(row, *values[row - 1]);
    showBaud();
}

void drawSwapWindow() {
    const Config& settings = config();
    ui::setTitle("[ Swapping ]", ui::Align::Right, kAttrTitle);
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

// Gives the index of the chosen entry, or -1 when the list was left in another way; the callers
// then change nothing.
int pick(std::vector<std::string> entries, int start) {
    ui::PickList list;
    list.entries = std::move(entries);
    list.top = 8;
    list.left = 40;
    list.maxBottom = 14;
    list.frame = {ui::FrameStyle::DoubleTop, kAttrPickList, kAttrPickList, false};
    list.start = start;
    const ui::PickResult result = ui::runPickList(list);
    return result.end == ui::PickEnd::Chosen ? result.index : -1;
}

void chooseMailer() {
    Config& settings = config();
    const std::vector<std::string> mailers = {"Frontdoor", "Binkley   "};
    // The result of the test serves as the index: true is 1, the Binkley entry, and false is 0,
    // Frontdoor. The entry is stored with its trailing blanks, which a search for the bare name
    // does not mind.
    const int chosen = pick(mailers, platform::containsNoCase(settings.mailerType, "Binkley"));
    if (chosen < 0) return;
    settings.mailerType = mailers[chosen];
    showValue(kRowMailer, padded(settings.mailerType, kMailerTypeCap));
    // The swap path shares the mailer's few bytes in the settings file.
    if (settings.swapPath.size() > swapPathRoom(settings.mailerType)) {
        settings.swapPath = "/";
        ui::messageBox("Swap path too long for this mailer!", "It is set back to /");
    }
}

void chooseBaud() {
    const std::vector<std::string> rates = {"1200 ", "2400 ", "4800 ", "9600 ", "14400", "19200"};
    const int chosen = pick(rates, 3);
    if (chosen < 0) return;
    // The number stops at the blank that fills up the shorter entries. The highest rate, 19200,
    // fits the int16_t, whose limit is 32767; 38400 would not.
    config().baudRate = static_cast<int16_t>(platform::leadingNumber(rates[chosen]));
    rebuildBaudText();
    showBaud();
}

bool swapPathFits(std::string& text) {
    // Measures a trimmed copy and leaves the text alone. An empty path counts as /, one character,
    // because swapItem stores it that way.
    std::string path = platform::trimmed(text);
    if (path.empty()) path = "/";
    const std::size_t room = swapPathRoom(config().mailerType);
    if (path.size() <= room) return true;
    ui::messageBox("Swap path too long for VARO.SYS!",
                   "This mailer leaves room for " + std::to_string(room) + " characters");
    return false;
}

void runSwappingMenu() {
    std::array<std::string, std::size(kSwapItems)> labels;
    ui::Menu menu = buildMenu(kSwapItems, labels, {14, 11, 20, 67});
    menu.onOpen = drawSwapWindow;
    // Back in the setup window once the swapping menu has closed.
    ui::runMenu(menu);
    showValue(kRowSwapping, config().swapEnabled ? "Enabled " : "Disabled");
}

void swapItem(int tag) {
    Config& settings = config();
    // The switch itself works in either state; it has to come before the test below, or swapping
    // could not be turned on again.
    if (tag == kTagSwapOn) {
        settings.swapEnabled = settings.swapEnabled ? 0 : 1;
        showValue(1, settings.swapEnabled ? "ON " : "OFF");
        return;
    }
    // EMS and the path mean nothing while swapping is off.
    if (!settings.swapEnabled) return;
    if (tag == kTagUseEms) {
        settings.useEms = settings.useEms ? 0 : 1;
        showValue(2, settings.useEms ? "YES" : "NO ");
    } else if (tag == kTagSwapPath) {
        editValue(3, settings.swapPath, kSwapPathCap, swapPathFits);
        // editValue has just shown the empty field, so the row is written again with the / that
        // replaces it.
        if (settings.swapPath.empty()) settings.swapPath = "/";
        showValue(3, padded(settings.swapPath, kSwapPathCap));
    }
}

void setupItem() {
    // Taken once and kept: the swapping menu may run before the tests at the end, and these must
    // still see the item that was chosen here.
    const int tag = ui::currentTag();
    Config& settings = config();
    theEditor.settingsChanged = true;
    rebuildBaudText();
    // Paths and commands keep their case; so does the name.
    switch (tag) {
        case kTagMailer:
            chooseMailer();
            break;
        case kTagNetmail:
            editValue(2, settings.netmailPath, kPathCap);
            break;
        case kTagSystem:
            editValue(3, settings.systemPath, kPathCap);
            break;
        case kTagUserlist:
            editValue(4, settings.userlistPath, kPathCap);
            break;
        case kTagName:
            editValue(5, settings.sysopName, kSysopNameCap);
            break;
        case kTagAddress:
            editValue(6, settings.ownAddress, kAddressCap, request::checkAddress);
            break;
        case kTagBaud:
            chooseBaud();
            break;
        case kTagLists:
            editFilelists();
            break;
        case kTagPackers:
            editPackers();
            break;
        case kTagSwapping:
            runSwappingMenu();
            break;
        default:
            swapItem(tag);
            break;
    }
    ui::showCursor(false);
    // Tested only after chooseMailer, so that it sees the new mailer type.
    if (tag == kTagMailer && rescanCommandDue(settings)) promptRescanCommand();
    // The summaries belong to rows 8 to 10 of the setup window. While a swapping item runs, its
    // own smaller window is the active one and would get the text.
    if (tag < kTagSwapOn) showSummaries();
}

}  // namespace

void runSetupEditor() {
    const ui::WindowId previous = ui::activeWindow();
    // A fresh state first, or changes from an earlier run would bring up the question again. It
    // also empties the baud text, which is why that is built next.
    theEditor = EditorState{};
    rebuildBaudText();

    std::array<std::string, std::size(kSetupItems)> labels;
    ui::Menu menu = buildMenu(kSetupItems, labels, {4, 5, 17, 73});
    menu.onOpen = drawSetupWindow;
    ui::runMenu(menu);

    // Declining the question skips only the write. The edits stay in config(), as nothing here
    // takes them back.
    if (theEditor.settingsChanged) {
        const ui::QuestionBox box{8, 27, ui::FrameStyle::DoubleTop, kAttrQuestion, false, 3};
        if (ui::questionBox("Save changes [Y,n] ", true, box)) writeSettings();
    }
    ui::showCursor(false);
    if (ui::windowIsOpen(previous)) ui::activateWindow(previous);
}

}  // namespace settings
