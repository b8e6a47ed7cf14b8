#include "setup/setup_forms.h"

#include <string>
#include <string_view>
#include <vector>

#include "platform/speaker.h"
#include "platform/text.h"
#include "settings/config.h"
#include "ui/form.h"
#include "ui/help_line.h"
#include "ui/palette.h"
#include "ui/screen.h"
#include "ui/window.h"

namespace setup {

using namespace settings;

namespace {

// Opens the form's window, runs the fields and closes it again, with the
// accept hint on the help line meanwhile.
void runFormWindow(const ui::WindowRect& rect, std::string_view title, std::string_view heading,
                   const std::vector<std::string>& rowLabels, std::vector<ui::Field> fields) {
    ui::showHelpText("Press Ctrl-Enter to accept changes");
    const ui::WindowId window =
        ui::openWindow(rect.top, rect.left, rect.bottom, rect.right, ui::kDialogFrame);
    ui::setTitle(title, ui::Align::Right, ui::kAttrTitle);
    // The heading on row 1, the first entry on row 3.
    ui::print(heading);
    ui::print("\n");
    for (const std::string& label : rowLabels) ui::print("\n" + label);
    ui::runForm(std::move(fields));
    ui::closeWindow(window);
    ui::showHelpText("Setup and Save your system parameters");
}

}  // namespace

void editFilelists(Config& config) {
    std::vector<std::string> labels;
    std::vector<ui::Field> fields;
    for (int n = 0; n < kFilelistSlots; ++n) {
        FilelistSlot& slot = config.filelists[n];
        labels.push_back(" " + std::to_string(n) + ":");
        // A path keeps its case (Linux names are case-sensitive); an alias
        // is a name and goes upper case.
        fields.push_back({3 + n, 4, &slot.path, static_cast<int>(kListPathCap), false, {}});
        fields.push_back({3 + n, 56, &slot.alias, static_cast<int>(kAliasCap), true, {}});
    }
    runFormWindow({3, 2, 18, 76}, "[ VARO Filelist-Setup ]",
                  "\n PATH & NAME                                            ALIAS", labels,
                  std::move(fields));
}

void editPackers(Config& config) {
    static const char* const kTypes[kPackerSlots] = {"ARC", "ZIP", "ZOO", "LZH", "PAK", "ARJ"};
    std::vector<std::string> labels;
    std::vector<ui::Field> fields;
    for (int n = 0; n < kPackerSlots; ++n) {
        labels.push_back(std::string(" ") + kTypes[n] + ":");
        fields.push_back(
            {3 + n, 6, &config.packers[n].command, static_cast<int>(kPackerCap), false, {}});
    }
    runFormWindow({3, 11, 14, 67}, "[ VARO DE-ARC  Setup ]", "\n NAME & OPTIONS", labels,
                  std::move(fields));
}

void promptRescanCommand(Config& config) {
    platform::beep();
    const ui::WindowId window = ui::openWindow(8, 5, 10, 71, ui::kDialogFrame);
    ui::printAt(0, 0, ui::kAttrNormal, " Enter Rescan_CMD:");
    // A command keeps its case: Linux names are case-sensitive.
    ui::editField({.row = 0,
                   .col = 19,
                   .value = &config.rescanCommand,
                   .width = static_cast<int>(kRescanCommandCap)});
    platform::trim(config.rescanCommand);
    ui::closeWindow(window);
    ui::showCursor(false);
}

}  // namespace setup
