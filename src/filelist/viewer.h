// The filelist viewer: the chosen list page by page in a 20-line window,
// with paging, line scrolling, a search that highlights the lines holding
// its text, a password for the requests and the page selection. Leaving it
// opens the generate-request dialog, so that what was picked can be sent.
#pragma once

#include <cstdint>
#include <initializer_list>
#include <string>
#include <string_view>

#include "filelist/chosen_list.h"

namespace filelist {

// Views the chosen listPath, captioned with listName. An abandoned load
// returns at once; otherwise Esc ends the viewing, the unpack directories
// are removed and the generate-request dialog runs. The password starts
// empty in every viewing.
void viewFilelist(Browsing& browsing, UnpackDirs& unpacked);

// One text of a key bar on the help line: written at its column, followed
// by blanks to the end of the row, which later texts overwrite.
struct KeyBarText {
    int col = 0;
    std::string_view text;
    uint8_t attr = 0;
};
void drawKeyBar(std::initializer_list<KeyBarText> texts);

// The viewer's keys; "-Password (ACTIVE)" while a password is set.
void drawViewerKeyBar(int passwordLength);

}  // namespace filelist
