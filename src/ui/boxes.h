// The kit's standard boxes.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

#include "ui/palette.h"

namespace ui {

constexpr int kBoxRow = 8;
constexpr int kBoxCol = 15;
// The longest line a box at kBoxCol shows whole.
constexpr std::size_t kBoxTextWidth = 61;

// `text` in at most `width` characters: its end kept, its start cut to
// "..." (the end of a path says most).
std::string tailFitted(std::string_view text, std::size_t width = kBoxTextWidth);

// Two lines in a double-top box at row 8, column 15, kAttrErrorBox, titled
// "[ ERROR ]"; beeps, waits for any key, closes.
void errorBox(std::string_view line1, std::string_view line2);
// Told the two lines of every error box as it opens: the run's log keeps
// them. None until one is set; an empty function sets none. Kit state
// (see platform/rundir.h), forgotten by resetKit.
using ErrorBoxObserver = std::function<void(std::string_view line1, std::string_view line2)>;
void setErrorBoxObserver(ErrorBoxObserver observer);

// The same without title and beep; its second row is blank when line2 is empty.
void messageBox(std::string_view line1, std::string_view line2);

// Asks at the active window's cursor; the question ends in "[Y,n] " or
// "[y,N] ". Y or N answer; Enter gives the default (the capital letter);
// Esc is no.
bool askYesNo(std::string_view question, bool defaultYes);

struct QuestionBox {
    int row = kBoxRow;
    int col = kBoxCol;
    FrameStyle frameStyle = FrameStyle::DoubleTop;
    uint8_t attr = kAttrQuestionBox;
    bool shadow = false;
    int height = 3;  // rows of the box, frame included
};
// Asks in a box of its own, closed after the answer.
bool questionBox(std::string_view question, bool defaultYes, const QuestionBox& box);

}  // namespace ui
