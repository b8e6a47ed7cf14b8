#include "ui/filepicker.h"

#include <algorithm>
#include <vector>

#include "platform/directory.h"
#include "platform/files.h"
#include "ui/boxes.h"
#include "ui/picklist.h"
#include "ui/screen.h"

namespace ui {

namespace {

constexpr const char* kParent = "..";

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

std::string shownName(const Item& item) { return item.isDirectory ? item.name + "/" : item.name; }

// The window stands at the picker's top and left and reaches its bottom;
// it is as wide as the longest name, and as the title where the screen
// allows, moved left when it would leave the screen.
PickList makeList(const FilePicker& picker, const std::string& directory,
                  const std::vector<Item>& items, int start) {
    PickList list;
    int border = picker.frame.style == FrameStyle::None ? 0 : 1;
    std::string title = "[ " + directory + " ]";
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
    int room = width - 2;  // between the corners
    if (static_cast<int>(title.size()) > room && room > 7) {
        title = "[ ..." + directory.substr(directory.size() - (room - 7)) + " ]";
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
    std::string question = "Delete " + name + " [y,N] ";
    QuestionBox box;
    box.col = std::clamp(kScreenCols - static_cast<int>(question.size()) - 5, 0, kBoxCol);
    if (!questionBox(question, false, box)) return;
    if (!platform::removeFile(platform::joinPath(directory, name))) {
        errorBox("Could not delete file!", name);
    }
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
    WindowId help = picker.helpLine ? openHelpLine(selectDeleteExitHelp()) : kNoWindow;
    std::optional<std::string> chosen;
    int start = 0;
    std::string cameFrom;  // after going up, the bar starts on the directory left
    for (;;) {
        std::vector<Item> items = listItems(directory, pattern);
        if (!cameFrom.empty()) start = indexOf(items, cameFrom);
        cameFrom.clear();
        PickResult picked = runPickList(makeList(picker, directory, items, start));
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
