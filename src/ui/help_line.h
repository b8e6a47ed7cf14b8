// The help line: screen row 23, outside any window, where the program
// describes the highlighted item or the keys of the current screen.
#pragma once

#include <cstdint>
#include <string_view>

#include "ui/palette.h"

namespace ui {

constexpr int kHelpRow = 23;

// Writes the text at row 23, column 0, padded with blanks to `width` columns.
void showHelpText(std::string_view text, int width = 80);

}  // namespace ui
