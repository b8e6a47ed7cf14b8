#include "ui/filepicker.h"

#include <algorithm>
#include <vector>

#include "platform/charset.h"
#include "platform/directory.h"
#include "platform/env.h"
#include "platform/files.h"
#include "platform/text.h"
#include "ui/boxes.h"
#include "ui/cp437.h"
#include "ui/form.h"
#include "ui/keys.h"
#include "ui/picklist.h"
#include "ui/screen.h"

namespace ui {

namespace {

constexpr const char* kParent = "..";
// Opens the field for a typed path, holding the '/' it starts with.
constexpr Key kPathKey = '/';
constexpr int kPathRow = kBoxRow;
constexpr int kPathWidth = kScreenCols - 8;

struct Item {
    std::string name;
    bool isDirectory = false;
};

// An absolute directory without "." and ".." parts and without a trailing
// '/', so that going up is cutting off the last part.
std::string normalDirectory(const std::string& directory) {
    std::string path = directory;
    if (path.empty() || path[0] != '/') {
        path = platform::joinPath(platform::currentDirectory(), path);
    }
    std::vector<std::string> parts;
    std::size_t at = 0;
    while (at <= path.size()) {
        std::size_t slash = std::min(path.find('/', at), path.size());
        std::string part = path.substr(at, slash - at);
        if (part == "..") {
            if (!parts.empty()) parts.pop_back();
        } else if (!part.empty() && part != ".") {
            parts.push_back(part);
        }
        at = slash + 1;
    }
    std::string result;
    for (const std::string& part : parts) result += "/" + part;
    return result.empty() ? "/" : result;
}

std::string parentOf(const std::string& directory) {
    std::size_t slash = directory.rfind('/');
    return slash == 0 || slash == std::string::npos ? "/" : directory.substr(0, slash);
}

std::string lastPart(const std::string& directory) {
    return directory.substr(directory.rfind('/') + 1);
}

// ".." (except at the root) and the subdirectories, then the matching
// files; hidden names are left out, as DOS left out hidden entries.
std::vector<Item> listItems(const std::string& directory, const std::string& pattern) {
    std::vector<Item> items;
    if (directory != "/") items.push_back(Item{kParent, true});
    for (const platform::DirEntry& e : platform::listDirectory(directory, "*")) {
        if (e.isDirectory && !e.isHidden) items.push_back(Item{e.name, true});
    }
    for (const platform::DirEntry& e : platform::listDirectory(directory, pattern)) {
        if (!e.isDirectory && !e.isHidden) items.push_back(Item{e.name, false});
    }
    return items;
}

// Names on Linux are UTF-8; the screen holds CP437.
std::string shown(std::string_view utf8) { return platform::toCp437Shown(utf8).text; }

std::string shownName(const Item& item) {
    return shown(item.isDirectory ? item.name + "/" : item.name);
}

// The window stands at the picker's top and left and reaches its bottom;
// it is as wide as the longest name, and as the title where the screen
// allows, moved left when it would leave the screen.
PickList makeList(const FilePicker& picker, const std::string& directory,
                  const std::vector<Item>& items, int start) {
    PickList list;
    int border = picker.frame.style == FrameStyle::None ? 0 : 1;
    const std::string place = shown(directory);
    std::string title = "[ " + place + " ]";
    int inside = static_cast<int>(title.size());
    inside = std::min(inside, kScreenCols - picker.left - 2 * border);
    for (const Item& item : items) {
        list.entries.push_back(shownName(item));
        inside = std::max(inside, static_cast<int>(list.entries.back().size()));
    }
    int width = std::min(inside + 2 * border, kScreenCols);
    list.left = std::clamp(picker.left, 0, kScreenCols - width);
    list.right = list.left + width - 1;
    list.top = picker.top;
    list.bottom = picker.bottom;
    list.frame = picker.frame;
    list.barAttr = picker.barAttr;
    list.start = start;
    list.allowDelete = true;
    list.returnKeys = {kPathKey};
    int room = width - 2;  // between the corners
    if (static_cast<int>(title.size()) > room && room > 7) {
        title = "[ ..." + place.substr(place.size() - (room - 7)) + " ]";
    }
    list.title = title;
    return list;
}

int indexOf(const std::vector<Item>& items, const std::string& name) {
    for (std::size_t i = 0; i < items.size(); ++i) {
        if (items[i].isDirectory && items[i].name == name) return static_cast<int>(i);
    }
    return 0;
}

void deleteAfterQuestion(const std::string& directory, const std::string& name) {
    std::string question = "Delete " + shown(name) + " [y,N] ";
    QuestionBox box;
    box.col = std::clamp(kScreenCols - static_cast<int>(question.size()) - 5, 0, kBoxCol);
    if (!questionBox(question, false, box)) return;
    if (!platform::removeFile(platform::joinPath(directory, name))) {
        errorBox("Could not delete file!", shown(name));
    }
}

// ENTER, DEL and ESC, and the key that opens the path field.
std::vector<HelpSegment> pickerHelp() {
    std::vector<HelpSegment> help = selectDeleteExitHelp();
    help.push_back({"    ", kAttrHelpText});
    help.push_back({"/", kAttrHelpKey});
    help.push_back({"-Type a path", kAttrHelpText});
    return help;
}

// The path typed in a box of its own, as the file system spells it; empty
// when the operator gave up. "~/" stands for the home directory.
std::string typedPath() {
    const WindowId box = openWindow(kPathRow, 2, kPathRow + 2, kScreenCols - 3,
                                    WindowFrame{.style = FrameStyle::DoubleTop,
                                                .frameAttr = kAttrQuestionBox,
                                                .textAttr = kAttrQuestionBox,
                                                .shadow = true});
    setTitle("[ Path ]", Align::Right, kAttrTitle);
    printAt(0, 1, kAttrQuestionBox, "Path:");
    std::string typed(1, static_cast<char>(kPathKey));
    const FormEnd end = editField(Field{.row = 0, .col = 7, .value = &typed, .width = kPathWidth});
    closeWindow(box);
    std::string path = platform::trimmed(cp437ToUtf8(typed));
    if (end == FormEnd::Escaped) return {};
    const std::optional<std::string> home = platform::getEnv("HOME");
    if ((path == "~" || path.starts_with("~/")) && home && !home->empty()) {
        path = *home + path.substr(1);
    }
    return path;
}

enum class PathTurn { Stay, Enter, Chosen };

// Where a typed path leads from `directory`: into a directory, to a file,
// or nowhere (an error box has said why).
PathTurn followTypedPath(std::string& directory, std::string& chosen) {
    const std::string typed = typedPath();
    if (typed.empty()) return PathTurn::Stay;
    const std::string path =
        normalDirectory(typed[0] == '/' ? typed : platform::joinPath(directory, typed));
    if (platform::isDirectory(path)) {
        directory = path;
        return PathTurn::Enter;
    }
    if (platform::fileExists(path)) {
        chosen = path;
        return PathTurn::Chosen;
    }
    errorBox("Path not found:", shown(path));
    return PathTurn::Stay;
}

}  // namespace

std::optional<std::string> runFilePicker(const FilePicker& picker) {
    std::string directory;
    std::string pattern;
    platform::splitMask(picker.mask, directory, pattern);
    if (pattern.empty()) pattern = "*.*";
    directory = normalDirectory(directory);
    if (!platform::isDirectory(directory)) {
        errorBox("Directory not found:", directory);
        return std::nullopt;
    }

    WindowId caller = activeWindow();
    WindowId help = picker.helpLine ? openHelpLine(pickerHelp()) : kNoWindow;
    std::optional<std::string> chosen;
    int start = 0;
    std::string cameFrom;  // after going up, the bar starts on the directory left
    for (;;) {
        std::vector<Item> items = listItems(directory, pattern);
        if (!cameFrom.empty()) start = indexOf(items, cameFrom);
        cameFrom.clear();
        PickResult picked = runPickList(makeList(picker, directory, items, start));
        if (picked.key == kPathKey) {
            std::string path;
            const PathTurn turn = followTypedPath(directory, path);
            if (turn == PathTurn::Chosen) {
                chosen = path;
                break;
            }
            start = turn == PathTurn::Enter ? 0 : std::max(picked.index, 0);
            continue;
        }
        if (picked.end == PickEnd::Escaped) break;
        const Item& item = items[picked.index];
        start = picked.index;
        if (picked.end == PickEnd::Deleted) {
            if (!item.isDirectory) deleteAfterQuestion(directory, item.name);
        } else if (item.name == kParent && item.isDirectory) {
            cameFrom = lastPart(directory);
            directory = parentOf(directory);
        } else if (item.isDirectory) {
            directory = platform::joinPath(directory, item.name);
            start = 0;
        } else {
            chosen = platform::joinPath(directory, item.name);
            break;
        }
    }
    if (help != kNoWindow) closeWindow(help);
    if (windowIsOpen(caller)) activateWindow(caller);
    return chosen;
}

}  // namespace ui
