// Pick lists: one scrolling column, or a grid of entries, in a window of
// their own.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "ui/window.h"

namespace ui {

struct HelpSegment {
    std::string text;
    uint8_t attr = kAttrHelpText;
};

// A frameless help line on screen rows 23 and 24, its segments one after
// the other on row 23.
WindowId openHelpLine(const std::vector<HelpSegment>& segments);

// "ENTER-Select   DEL-Delete    ESC-Exit", the key names in kAttrHelpKey:
// the help of the lists that offer Del.
const std::vector<HelpSegment>& selectDeleteExitHelp();

struct PickList {
    std::vector<std::string> entries;
    int top = 0;
    int left = 0;
    int bottom = -1;  // -1: as many rows as entries (frame included), up to maxBottom
    int right = -1;   // -1: fitted to the longest entry
    int maxBottom = 21;
    WindowFrame frame = kDialogFrame;
    uint8_t barAttr = kAttrBar;
    std::string title;  // on the top border, when not empty
    Align titleAlign = Align::Right;
    uint8_t titleAttr = kAttrTitle;
    int start = 0;
    int perRow = 1;     // entries per row; more than 1 makes a grid
    int cellWidth = 0;  // grid cell width, the bar's width too; 0: the longest entry + 1
    bool allowDelete = false;
    std::vector<int> returnKeys;    // leave the list as Esc does, saying so in `key`
    std::vector<HelpSegment> help;  // shown on rows 23 and 24 while the list runs
    // A window kept clear of the bar: it stands at keepClearHomeTop, and at
    // keepClearAltTop while the bar is on one of the rows it would cover.
    WindowId keepClear = kNoWindow;
    int keepClearHomeTop = 0;
    int keepClearAltTop = 0;
};

enum class PickEnd { Chosen, Escaped, Deleted };

struct PickResult {
    PickEnd end = PickEnd::Escaped;
    int index = -1;
    int key = 0;  // which of the returnKeys left the list; 0 for any other end
};

// Up, Down, PgUp, PgDn, Home and End move the bar (in a grid Left and Right
// too, Up and Down by a row); a letter moves it to the next entry starting
// with it; Enter or a click on an entry chooses; Del gives Deleted when
// allowed; Esc gives Escaped with index -1; one of the returnKeys gives
// Escaped too, with the key and the bar's entry (-1 in an empty list).
PickResult runPickList(const PickList& list);

}  // namespace ui
