/*
 * Cuts a text longer than `width` and blanks the rest of the row for a shorter one.
 */
#include "ui/help_line.h"

#include <string>

#include "ui/screen.h"

namespace ui {

void showHelpText(std::string_view text, int width) {
    std::string line(text.substr(0, width));
    line.resize(width, ' ');
    putText(kHelpRow, 0, line, kAttrHelpLine);
}

}  // namespace ui
