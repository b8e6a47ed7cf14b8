/*
 * Names the two unpack directories inside the run directory and deletes those marked as used,
 * handing back a text for each failed removal.
 */
#include "filelist/chosen_list.h"

#include "platform/directory.h"
#include "platform/files.h"
#include "platform/rundir.h"
#include "ui/boxes.h"

namespace filelist {

namespace {

// False when it is there and could not be removed.
bool removeUnpackDirectory(UnpackSlot slot) {
    const std::string directory = unpackDirectory(slot);
    // With no run directory there is no path to remove, which counts as success.
    if (directory.empty() || !platform::fileExists(directory)) return true;
    return platform::removeTree(directory);
}

}  // namespace

std::string unpackDirectory(UnpackSlot slot) {
    const std::string& run = platform::runDirectory();
    if (run.empty()) return "";
    return platform::joinPath(run, slot == UnpackSlot::New ? "varo.$$1" : "varo.$$2");
}

std::vector<std::string> UnpackDirs::remove() {
    std::vector<std::string> failures;
    if (!newUsed_ && !oldUsed_) return failures;
    const std::string remembered = platform::currentDirectory();
    if (newUsed_ && !removeUnpackDirectory(UnpackSlot::New)) {
        failures.emplace_back("Unable to remove /VARO.$$1");
    }
    if (oldUsed_ && !removeUnpackDirectory(UnpackSlot::Old)) {
        failures.emplace_back("Unable to remove /VARO.$$2");
    }
    // Cleared even after a failure, so the destructor's later call returns at once instead of
    // trying again.
    newUsed_ = oldUsed_ = false;
    platform::changeDirectory(remembered);
    return failures;
}

void removeUnpackDirs(UnpackDirs& dirs) {
    // The destructor drops these texts, so failures are shown only if this runs first.
    for (const std::string& failure : dirs.remove()) ui::errorBox(failure, "");
}

}  // namespace filelist
