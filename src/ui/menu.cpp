/*
 * Runs menus with nested pull-downs on a stack of levels, one per running runMenu call. Each call
 * opens its root and hands keys to handleKey until the level's `leave` flag is set; an item's
 * action may start another menu, which stacks a further level. Moving, opening and closing go
 * through changeCurrent, so that the item hooks run around them. Lookups by tag search the running
 * menus and then the registered trees, so an item can be changed whether or not it is on the
 * screen.
 */
#include "ui/menu.h"

#include <algorithm>
#include <string_view>

#include "platform/text.h"
#include "ui/keys.h"

namespace ui {
namespace {

// One running menu: its root and the pull-downs open under it, outermost
// first. Only the last one takes keys.
struct Level {
    // Holds the root before the level enters `levels` and keeps it to the end, so front() and
    // back() are valid.
    std::vector<Menu*> chain;
    // Only a request: runMenu tests it after the current key is handled and closes the windows
    // there, not in the middle of an action.
    bool leave = false;
};

// Points at Level objects on the stack of runMenu; LevelGuard removes each one before it goes
// away.
std::vector<Level*> levels;  // innermost last
// Not owned: a registered root must be unregistered before it is destroyed.
std::vector<Menu*> registered;

struct Found {
    Menu* menu = nullptr;
    int index = -1;
};

// Depth first, each item before its own pull-down, so the first of several equal tags wins. Closed
// pull-downs are searched too.
Found searchTree(Menu& menu, int tag) {
    for (int i = 0; i < static_cast<int>(menu.items.size()); ++i) {
        MenuItem& item = menu.items[i];
        if (item.tag == tag) return {&menu, i};
        if (item.pullDown) {
            Found found = searchTree(*item.pullDown, tag);
            if (found.menu) return found;
        }
    }
    return {};
}

Found find(int tag) {
    for (auto level = levels.rbegin(); level != levels.rend(); ++level) {
        Found found = searchTree(*(*level)->chain.front(), tag);
        if (found.menu) return found;
    }
    for (Menu* root : registered) {
        Found found = searchTree(*root, tag);
        if (found.menu) return found;
    }
    return {};
}

std::string_view textOf(const MenuItem& item) { return item.text; }

// The hot key's letter in the text: the same case first, so that "Use EMS"
// with E marks the E of EMS; else any case.
int hotKeyColumn(const MenuItem& item) {
    if (!item.hotKey) return -1;
    std::string_view text = textOf(item);
    // For "Use EMS" and E this finds column 4; a search ignoring case would stop at column 2.
    std::size_t at = text.find(item.hotKey);
    if (at == std::string_view::npos) at = platform::findNoCase(text, {&item.hotKey, 1});
    return at == std::string_view::npos ? -1 : static_cast<int>(at);
}

int barSpan(const MenuItem& item) {
    return item.barWidth > 0 ? item.barWidth : static_cast<int>(textOf(item).size());
}

bool matchesHotKey(const MenuItem& item, Key k) {
    // isCharacter must come before the cast: F1 is 0x13B and would be cut to 0x3B, a semicolon.
    if (!item.hotKey || !isCharacter(k)) return false;
    char typed = static_cast<char>(k);
    return platform::equalsNoCase({&typed, 1}, {&item.hotKey, 1});
}

// Draws into the active window, which must be the menu's.
void drawItem(const Menu& menu, int index) {
    const MenuItem& item = menu.items[index];
    std::string_view text = textOf(item);
    int length = static_cast<int>(text.size());
    int span = barSpan(item);
    int hot = hotKeyColumn(item);
    bool isCurrent = index == menu.current;
    // Covers the longer of text and bar. With 4 characters and a bar of 10, cells 4 to 9 are
    // blanks; with 12 characters and a bar of 10, cells 10 and 11 keep their ordinary colours even
    // on the current item.
    for (int i = 0; i < std::max(length, span); ++i) {
        uint8_t attr = menu.colours.text;
        // The order of these tests decides the colour: the bar hides the hot key and the disabled
        // colour, and a disabled item shows no hot key.
        if (isCurrent && i < span) {
            attr = menu.colours.bar;
        } else if (i >= length) {
            attr = menu.frame.textAttr;
        } else if (!item.choosable) {
            attr = menu.colours.disabled;
        } else if (i == hot) {
            attr = menu.colours.hotKey;
        }
        uint8_t ch = i < length ? static_cast<uint8_t>(text[i]) : ' ';
        putCell(item.row, item.col + i, ch, attr);
    }
}

void drawItems(const Menu& menu) {
    if (!windowIsOpen(menu.window)) return;
    // The menu's window stays active afterwards; callers that need another one must activate it
    // again.
    activateWindow(menu.window);
    for (int i = 0; i < static_cast<int>(menu.items.size()); ++i) drawItem(menu, i);
}

// The next choosable item from `from` in direction `step`, wrapping; `from`
// itself when there is no other.
int nextChoosable(const Menu& menu, int from, int step) {
    int count = static_cast<int>(menu.items.size());
    for (int n = 1; n <= count; ++n) {
        // The remainder of a negative number is negative in C++, hence the added count: from 0
        // with step -1 and 4 items, -1 becomes 3. `from` itself is tried last, at n == count.
        int i = ((from + step * n) % count + count) % count;
        if (menu.items[i].choosable) return i;
    }
    return from;
}

int startIndex(const Menu& menu) {
    for (int i = 0; i < static_cast<int>(menu.items.size()); ++i) {
        if (menu.initialTag && menu.items[i].tag == menu.initialTag && menu.items[i].choosable) {
            return i;
        }
    }
    // An empty menu gets index 0, which is no valid item, so code that uses `current` checks for
    // an empty list first.
    if (menu.items.empty() || menu.items.front().choosable) return 0;
    return nextChoosable(menu, 0, 1);
}

// Items are drawn after onOpen, so texts it sets are shown. A pull-down joins the chain only after
// this returns, so during its onOpen currentTag still gives the parent's item.
void openMenu(Menu& menu) {
    menu.window = openWindow(menu.top, menu.left, menu.bottom, menu.right, menu.frame);
    menu.current = startIndex(menu);
    if (menu.onOpen) menu.onOpen();
    drawItems(menu);
}

Menu& innermost(Level& level) { return *level.chain.back(); }

MenuItem* currentItem(Level& level) {
    Menu& menu = innermost(level);
    if (menu.items.empty()) return nullptr;
    return &menu.items[menu.current];
}

// Every change of the current item runs the old item's after-hook and then
// the new one's before-hook, each seeing its own item as the current one.
template <typename Change>
void changeCurrent(Level& level, Change change) {
    // The current item is looked up again after the change, because the change may have opened or
    // closed menus.
    if (MenuItem* old = currentItem(level); old && old->after) old->after();
    change();
    if (MenuItem* now = currentItem(level); now && now->before) now->before();
}

// Needs at least two menus in the chain, since the parent is read after the pop. Clearing the
// window id makes drawing and mouse tests skip the closed menu.
void closeInnermost(Level& level) {
    Menu& menu = innermost(level);
    closeWindow(menu.window);
    menu.window = kNoWindow;
    level.chain.pop_back();
    if (windowIsOpen(innermost(level).window)) activateWindow(innermost(level).window);
}

void moveTo(Level& level, int index) {
    Menu& menu = innermost(level);
    // Also the case when no other item is choosable; no hooks run then.
    if (index == menu.current) return;
    changeCurrent(level, [&] {
        int old = menu.current;
        // Set before both draws, because drawItem compares with it to decide which item gets the
        // bar.
        menu.current = index;
        drawItem(menu, old);
        drawItem(menu, index);
    });
}

void redrawAll(Level& level) {
    // Outermost first, so that the innermost menu is drawn on top and its window ends up active.
    for (Menu* menu : level.chain) drawItems(*menu);
}

// Chooses the current item of the innermost menu.
void chooseCurrent(Level& level) {
    Menu& menu = innermost(level);
    if (menu.items.empty()) return;
    MenuItem& item = menu.items[menu.current];
    if (!item.choosable) return;
    // A pull-down takes precedence over an action on the same item.
    if (item.pullDown) {
        changeCurrent(level, [&] {
            openMenu(*item.pullDown);
            level.chain.push_back(item.pullDown);
        });
    } else if (item.action) {
        // The action may run a whole menu of its own. It must not add or remove items here, as
        // `item` is used again afterwards.
        item.action();
        if (item.after) item.after();
        // The function may have rewritten texts or covered the menu for a while.
        if (!level.leave) redrawAll(level);
    }
}

// Left or Right inside a pull-down of the bar: the bar moves to its
// neighbour and opens the neighbour's pull-down.
void switchPullDown(Level& level, int step) {
    Menu& bar = *level.chain.front();
    int target = nextChoosable(bar, bar.current, step);
    // With no other choosable item on the bar the open pull-down stays as it is.
    if (target == bar.current) return;
    changeCurrent(level, [&] {
        while (level.chain.size() > 1) closeInnermost(level);
        int old = bar.current;
        bar.current = target;
        // Closing the pull-downs has made the bar's window active again, which drawItem needs.
        drawItem(bar, old);
        drawItem(bar, target);
        if (Menu* pullDown = bar.items[target].pullDown) {
            openMenu(*pullDown);
            level.chain.push_back(pullDown);
        }
    });
}

int itemAt(const Menu& menu, MousePosition at) {
    if (!windowIsOpen(menu.window)) return -1;
    WindowRect inside = insideRect(menu.window);
    for (int i = 0; i < static_cast<int>(menu.items.size()); ++i) {
        const MenuItem& item = menu.items[i];
        int col = inside.left + item.col;
        // The same width that drawItem paints, so every visible cell of the item can be clicked.
        // An item at screen column 12 with width 6 answers to columns 12 to 17.
        int width = std::max(barSpan(item), static_cast<int>(textOf(item).size()));
        if (at.row == inside.top + item.row && at.col >= col && at.col < col + width) {
            return i;
        }
    }
    return -1;
}

bool insideWindow(const Menu& menu, MousePosition at) {
    if (!windowIsOpen(menu.window)) return false;
    WindowRect rect = windowRect(menu.window);
    return at.row >= rect.top && at.row <= rect.bottom && at.col >= rect.left &&
           at.col <= rect.right;
}

// A click on an item of any open menu of the level chooses it; a click
// outside them all closes the innermost pull-down.
void click(Level& level) {
    MousePosition at = lastMouse();
    // Innermost first, because a pull-down may cover part of the menus under it.
    for (int depth = static_cast<int>(level.chain.size()) - 1; depth >= 0; --depth) {
        Menu& menu = *level.chain[depth];
        int index = itemAt(menu, at);
        if (index >= 0) {
            if (!menu.items[index].choosable) return;
            // A click on the bar's current item while its pull-down is open also comes here: the
            // pull-down is closed and then opened afresh by chooseCurrent.
            if (depth + 1 < static_cast<int>(level.chain.size()) || index != menu.current) {
                changeCurrent(level, [&] {
                    while (static_cast<int>(level.chain.size()) > depth + 1) closeInnermost(level);
                    int old = menu.current;
                    menu.current = index;
                    drawItem(menu, old);
                    drawItem(menu, index);
                });
            }
            chooseCurrent(level);
            return;
        }
        // A click between the items or on the border is swallowed and closes nothing.
        if (insideWindow(menu, at)) return;
    }
    if (level.chain.size() > 1) changeCurrent(level, [&] { closeInnermost(level); });
}

void escape(Level& level) {
    if (level.chain.size() > 1) {
        changeCurrent(level, [&] { closeInnermost(level); });
    } else {
        level.leave = true;
    }
}

void handleKey(Level& level, Key k) {
    Menu& menu = innermost(level);
    if (menu.items.empty()) {
        // No other key may go further: the code below indexes the items with `current`.
        if (k == key::kEsc || k == key::kMouseRight) escape(level);
        return;
    }
    bool onBar = menu.horizontal;
    bool inBarPullDown = level.chain.size() > 1 && level.chain.front()->horizontal;
    int forward = onBar ? key::kRight : key::kDown;
    int backward = onBar ? key::kLeft : key::kUp;
    if (k == forward || k == backward) {
        moveTo(level, nextChoosable(menu, menu.current, k == forward ? 1 : -1));
    } else if (k == key::kHome) {
        // Starts on the last item and steps forward, so the search wraps to index 0 and finds the
        // first choosable item. End does the reverse from index 0.
        moveTo(level, nextChoosable(menu, static_cast<int>(menu.items.size()) - 1, 1));
    } else if (k == key::kEnd) {
        moveTo(level, nextChoosable(menu, 0, -1));
    } else if ((k == key::kLeft || k == key::kRight) && inBarPullDown) {
        // Reached only from a vertical pull-down; in a horizontal menu Left and Right were taken
        // as moves above.
        switchPullDown(level, k == key::kRight ? 1 : -1);
    } else if (k == key::kEnter ||
               (onBar && k == key::kDown && menu.items[menu.current].pullDown)) {
        chooseCurrent(level);
    } else if (k == key::kEsc || k == key::kMouseRight) {
        escape(level);
    } else if (k == key::kMouseLeft) {
        if (mouseMode() != MouseMode::Off) click(level);
    } else if (k == key::kResize) {
        redrawAll(level);
    } else {
        for (int i = 0; i < static_cast<int>(menu.items.size()); ++i) {
            if (menu.items[i].choosable && matchesHotKey(menu.items[i], k)) {
                // Moves first, so the hooks run and the bar shows the item before it is chosen. Of
                // items sharing a hot key the first choosable one wins.
                moveTo(level, i);
                chooseCurrent(level);
                return;
            }
        }
    }
}

// Pops the level however runMenu ends. The windows are closed only on the
// ordinary way out, so a test that runs out of keys still sees the screen.
struct LevelGuard {
    Level& level;
    ~LevelGuard() {
        // Searched for and not simply popped, because resetMenus may have emptied the list
        // already.
        auto at = std::find(levels.begin(), levels.end(), &level);
        if (at != levels.end()) levels.erase(at);
    }
};

}  // namespace

void runMenu(Menu& root) {
    Level level;
    level.chain.push_back(&root);
    // Entered before openMenu, so the root's onOpen can already use leaveMenu and currentTag.
    levels.push_back(&level);
    LevelGuard guard{level};
    openMenu(root);
    // The first item has no predecessor, so only its before-hook is run here.
    if (MenuItem* item = currentItem(level); item && item->before) item->before();
    while (!level.leave) handleKey(level, readKey());
    while (level.chain.size() > 1) closeInnermost(level);
    closeWindow(root.window);
    root.window = kNoWindow;
}

void leaveMenu() {
    // Ends the innermost running menu only; a menu whose action started it goes on.
    if (!levels.empty()) levels.back()->leave = true;
}

int currentTag() {
    if (levels.empty()) return 0;
    MenuItem* item = currentItem(*levels.back());
    // 0 stands for no menu or no item, as an initialTag of 0 stands for none.
    return item ? item->tag : 0;
}

std::string currentText() {
    if (levels.empty()) return {};
    MenuItem* item = currentItem(*levels.back());
    return item ? item->text : std::string();
}

void registerMenuTree(Menu& root) {
    if (std::find(registered.begin(), registered.end(), &root) == registered.end()) {
        registered.push_back(&root);
    }
}

void unregisterMenuTree(Menu& root) { std::erase(registered, &root); }

MenuItem* findItem(int tag) {
    Found found = find(tag);
    // Points into the menu's item vector, so it is good only until items are added or removed.
    return found.menu ? &found.menu->items[found.index] : nullptr;
}

void setChoosable(int tag, bool choosable) {
    // Changes the flag only; the new colour appears at the next draw, for instance through
    // markRedraw.
    if (MenuItem* item = findItem(tag)) item->choosable = choosable;
}

void setItemText(int tag, std::string_view text) {
    MenuItem* item = findItem(tag);
    if (!item) return;
    item->text = text;
    markRedraw(tag);
}

void markRedraw(int tag) {
    Found found = find(tag);
    // A closed menu needs nothing, since openMenu draws all its items.
    if (!found.menu || !windowIsOpen(found.menu->window)) return;
    WindowId active = activeWindow();
    activateWindow(found.menu->window);
    drawItem(*found.menu, found.index);
    // Gives the caller its window back, so that its further output does not land in the menu.
    if (windowIsOpen(active)) activateWindow(active);
}

void resetMenus() {
    // Drops the pointers only; the menus and their windows are left as they are.
    levels.clear();
    registered.clear();
}

}  // namespace ui
