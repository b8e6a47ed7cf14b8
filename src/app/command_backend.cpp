#include "app/command_backend.h"

#include <algorithm>
#include <stdexcept>

#include "platform/text.h"
#include "ui/boxes.h"
#include "ui/cp437.h"
#include "ui/screen.h"
#include "ui/window.h"

namespace app {

namespace {

// A script cannot answer; a program that asks again and again is given up.
constexpr int kMostWaits = 100;

}  // namespace

void reportLines(std::ostream& report, std::string_view cp437Text) {
    std::string_view rest = cp437Text;
    while (!rest.empty()) {
        const std::size_t end = std::min(rest.find('\n'), rest.size());
        const std::string line = platform::trimmed(rest.substr(0, end));
        if (!line.empty()) report << "varo: " << ui::cp437ToUtf8(line) << "\n";
        rest.remove_prefix(std::min(end + 1, rest.size()));
    }
}

ui::Key CommandLineBackend::readKey(int timeoutMs) {
    // A look at the keyboard: nobody has typed.
    if (timeoutMs >= 0) return ui::key::kNone;
    if (++waits_ > kMostWaits) throw std::runtime_error("the program kept asking for keys");
    reportBox();
    if (!plain_.empty()) {
        reportLines(report_, plain_);
        plain_.clear();
    }
    return ui::key::kEsc;
}

// A box of the kit lies at a fixed place, its two lines inside a frame of
// single sides: what it says is read back from the screen.
void CommandLineBackend::reportBox() {
    const ui::FrameChars frame = ui::frameChars(ui::FrameStyle::DoubleTop);
    const ui::Cell corner = ui::cellAt(ui::kBoxRow, ui::kBoxCol);
    if (corner.ch != frame.tl || corner.attr != ui::kAttrErrorBox) return;
    std::string text;
    for (int row = ui::kBoxRow + 1; row <= ui::kBoxRow + 2; ++row) {
        const std::string cells = ui::rowText(row).substr(ui::kBoxCol + 1);
        text += cells.substr(0, cells.find(static_cast<char>(frame.right))) + "\n";
    }
    reportLines(report_, text);
}

}  // namespace app
