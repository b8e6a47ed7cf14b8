#include "filelist/chosen_list.h"

#include "platform/directory.h"
#include "platform/files.h"
#include "platform/rundir.h"
#include "ui/boxes.h"

namespace filelist {

namespace {

ChosenList theList;

void removeUnpackDirectory(UnpackSlot slot, const char* errorText) {
    const std::string directory = unpackDirectory(slot);
    if (directory.empty() || !platform::fileExists(directory)) return;
    if (!platform::removeTree(directory)) ui::errorBox(errorText, "");
}

}  // namespace

ChosenList& chosenList() { return theList; }

void resetChosenList() { theList = ChosenList{}; }

std::string unpackDirectory(UnpackSlot slot) {
    const std::string& run = platform::runDirectory();
    if (run.empty()) return "";
    return platform::joinPath(run, slot == UnpackSlot::New ? "varo.$$1" : "varo.$$2");
}

void removeTempDirs() {
    const std::string remembered = platform::currentDirectory();
    if (theList.unpackedNew) removeUnpackDirectory(UnpackSlot::New, "Unable to remove /VARO.$$1");
    if (theList.unpackedOld) removeUnpackDirectory(UnpackSlot::Old, "Unable to remove /VARO.$$2");
    platform::changeDirectory(remembered);
}

}  // namespace filelist
