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
// path; Del deletes the highlighted file after a question; '/' opens a field
// for a typed path (absolute, relative to the directory shown, or "~/..."):
// a directory is entered, a file returned, anything else shown in an error
// box. Esc gives nothing. Names are shown as the UTF-8 they are, in CP437
// ('?' for a character it lacks); the path returned is spelled as on disk.
std::optional<std::string> runFilePicker(const FilePicker& picker);

}  // namespace ui
