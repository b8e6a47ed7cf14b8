/*
 * Draws small modal boxes over the screen and blocks on the keyboard until they are answered.
 * Error and message boxes share one routine, while the question box puts a window around a prompt
 * that can also run in a window already open. A box closes its own window before returning. The
 * error observer is the one state kept between calls.
 */
#include "ui/boxes.h"

#include <algorithm>
#include <string>

#include "platform/speaker.h"
#include "ui/keys.h"
#include "ui/screen.h"
#include "ui/window.h"

namespace ui {

namespace {

constexpr const char* kErrorTitle = "[ ERROR ]";

// Built on first use, so it is ready even for a caller that runs during static initialisation.
ErrorBoxObserver& errorBoxObserver() {
    static ErrorBoxObserver observer;
    return observer;
}

void showBox(std::string_view line1, std::string_view line2, bool error) {
    int width = static_cast<int>(std::max(line1.size(), line2.size()));
    // The title's 9 characters plus 2 make 11 the least width, however short the lines are.
    if (error) width = std::max(width, static_cast<int>(std::string_view(kErrorTitle).size()) + 2);
    WindowId box = openWindow(
        kBoxRow, kBoxCol, kBoxRow + 3, kBoxCol + width + 3,
        WindowFrame{
            .style = FrameStyle::DoubleTop, .frameAttr = kAttrErrorBox, .textAttr = kAttrErrorBox});
    if (error) setTitle(kErrorTitle, Align::Centre, kAttrErrorBox);
    printAt(0, 1, kAttrErrorBox, line1);
    printAt(1, 1, kAttrErrorBox, line2);
    showCursor(false);
    if (error) platform::beep();
    waitForKey();
    closeWindow(box);
}

}  // namespace

std::string tailFitted(std::string_view text, std::size_t width) {
    constexpr std::string_view kCut = "...";
    if (text.size() <= width) return std::string(text);
    // No room for the dots and any text, so the bare tail is returned.
    if (width <= kCut.size()) return std::string(text.substr(text.size() - width));
    // Width 8 turns "/a/long/path" into ".../path": the dots and the last 5 characters.
    return std::string(kCut) + std::string(text.substr(text.size() - (width - kCut.size())));
}

void setErrorBoxObserver(ErrorBoxObserver observer) { errorBoxObserver() = std::move(observer); }

void errorBox(std::string_view line1, std::string_view line2) {
    // A copy: the observer may be replaced while it runs.
    if (const ErrorBoxObserver observer = errorBoxObserver()) observer(line1, line2);
    showBox(line1, line2, true);
}

void messageBox(std::string_view line1, std::string_view line2) { showBox(line1, line2, false); }

bool askYesNo(std::string_view question, bool defaultYes) {
    print(question);
    placeCursor();
    bool answer = false;
    for (;;) {
        Key k = readKey();
        if (k == 'Y' || k == 'y') {
            answer = true;
        } else if (k == 'N' || k == 'n' || k == key::kEsc) {
            answer = false;
        } else if (k == key::kEnter) {
            answer = defaultYes;
        } else {
            continue;
        }
        break;
    }
    print(answer ? "Y" : "N");
    showCursor(false);
    return answer;
}

bool questionBox(std::string_view question, bool defaultYes, const QuestionBox& box) {
    int height = std::max(box.height, 3);
    // Inside the frame one blank precedes the question and 2 columns follow it, the first for the
    // echoed Y or N.
    WindowId id = openWindow(box.row, box.col, box.row + height - 1,
                             box.col + static_cast<int>(question.size()) + 4,
                             WindowFrame{.style = box.frameStyle,
                                         .frameAttr = box.attr,
                                         .textAttr = box.attr,
                                         .shadow = box.shadow});
    // Centres the question vertically: height 3 gives row 0, height 5 row 1.
    gotoRC((height - 2 - 1) / 2, 1);
    bool answer = askYesNo(question, defaultYes);
    closeWindow(id);
    return answer;
}

}  // namespace ui
