// The pull-down menu engine: a horizontal bar with vertical pull-downs, or a
// vertical menu on its own. Items own their text; setItemText rewrites it
// (and the screen) by tag. The engine exposes the current item so that one
// function can serve several items.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "ui/window.h"

namespace ui {

struct MenuColours {
    uint8_t text = kAttrNormal;
    uint8_t hotKey = kAttrHotKey;
    uint8_t bar = kAttrBar;
    uint8_t disabled = kAttrDisabled;
};

struct Menu;

struct MenuItem {
    int row = 0;  // inside the menu window
    int col = 0;
    std::string text;
    char hotKey = 0;  // its first occurrence in the text is highlighted
    int tag = 0;
    std::function<void()> action;  // item function, runs modally
    Menu* pullDown = nullptr;
    // Whenever the current item changes (the bar moves, a pull-down opens or
    // closes), the old item's after-hook runs and then the new one's
    // before-hook, each while its own item is the current one. after also
    // runs when the item's function returns.
    std::function<void()> before;
    std::function<void()> after;
    bool choosable = true;
    int barWidth = 0;  // 0: as wide as the text
};

struct Menu {
    int top = 0;
    int left = 0;
    int bottom = 0;
    int right = 0;
    WindowFrame frame;
    bool horizontal = false;
    MenuColours colours;
    int initialTag = 0;
    std::vector<MenuItem> items;
    std::function<void()> onOpen;  // runs each time the menu window is drawn

    // Kept by the engine: the window while the menu is shown, the index of
    // its current item.
    WindowId window = kNoWindow;
    int current = 0;
};

// Shows the menu and runs it until the operator leaves it with Esc (or the
// right mouse button in full mode). Reentrant: an item function may run a
// menu of its own. The open menus are redrawn after every item function.
void runMenu(Menu& root);
// Ends the innermost running menu once the current item function returns.
void leaveMenu();

// The current item of the innermost running menu (inside an open pull-down,
// the pull-down's); 0 and nullptr when no menu runs.
int currentTag();
std::string currentText();

// Menus the program keeps (besides the running ones), for findItem.
void registerMenuTree(Menu& root);
void unregisterMenuTree(Menu& root);
// Searches the running and registered trees; nullptr when no item has the tag.
MenuItem* findItem(int tag);
void setChoosable(int tag, bool choosable);
// Gives the item a new text and draws it (markRedraw).
void setItemText(int tag, std::string_view text);
// Draws the item again with its current text, at once if its window is
// open (otherwise it is drawn when its menu opens).
void markRedraw(int tag);

// Forgets running and registered menus: for the next test.
void resetMenus();

}  // namespace ui
