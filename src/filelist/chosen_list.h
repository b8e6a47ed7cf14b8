// The list being viewed and the two unpack directories that archived
// filelists are unpacked into: the values the list choice, the viewer, the
// multi-list scan and the comparison share.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "request/request_road.h"

namespace filelist {

// The run keeps one: the picker's directory is offered again next time.
struct ChosenList {
    std::string listPath;    // the file to view: the picked path, or the unpacked file
    std::string listName;    // the picked file's name, before unpacking
    std::string pickerMask;  // the directory picked from last, with "*.*"; kept for the run
    int64_t unpackLimit = 0;  // the most an archive may unpack to; 0: 4 GiB or the free space
};

// What browsing a filelist needs of the run: the request road (the viewer
// ends in the generate dialog), the chosen list and the viewer's search
// text, which the next viewing starts from.
struct Browsing {
    request::RequestRoad road;
    ChosenList& chosen;
    std::string& searchText;
};

enum class UnpackSlot { New, Old };

// The unpack directory of a slot, inside the private run directory (made on
// first use, so nothing of ours ever lies in a shared place); empty when the
// run directory cannot be made. The directory itself is made by the unpacking.
std::string unpackDirectory(UnpackSlot slot);

// The unpack directories one choice of lists uses: they go, with everything
// in them and never following a link, when this does, or earlier by
// remove(). The current directory is the same afterwards.
class UnpackDirs {
public:
    UnpackDirs() = default;
    UnpackDirs(const UnpackDirs&) = delete;
    UnpackDirs& operator=(const UnpackDirs&) = delete;
    ~UnpackDirs() { remove(); }

    // The slot is about to be unpacked into.
    void use(UnpackSlot slot) { (slot == UnpackSlot::New ? newUsed_ : oldUsed_) = true; }
    // Removes the used ones; the error texts of those that could not be
    // removed ("Unable to remove /VARO.$$1", or $$2).
    std::vector<std::string> remove();

private:
    bool newUsed_ = false;
    bool oldUsed_ = false;
};

// remove(), each failure shown in an error box.
void removeUnpackDirs(UnpackDirs& dirs);

}  // namespace filelist
