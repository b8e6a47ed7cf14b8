// The file picker: walks directories from a mask and returns a file's path.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "ui/window.h"

namespace ui {

struct FilePicker {
    std::string mask = "*.*";  // directory and pattern; no directory: the current one
    int top = 3;
    int left = 37;
    int bottom = 20;
    WindowFrame frame = kDialogFrame;
    uint8_t barAttr = kAttrBar;
    bool helpLine = true;  // Enter, Del and Esc explained on rows 23 and 24
};

// Lists ".." and the subdirectories, then the matching files, each group
// sorted. Enter on a directory enters it; Enter on a file returns its full
// path; Del deletes the highlighted file after a question; Esc gives nothing.
std::optional<std::string> runFilePicker(const FilePicker& picker);

}  // namespace ui
