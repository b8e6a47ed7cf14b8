// The list being viewed and the two unpack directories that archived
// filelists are unpacked into: the values the list choice, the viewer, the
// multi-list scan and the comparison share.
#pragma once

#include <string>

namespace filelist {

struct ChosenList {
    std::string listPath;      // the file to view: the picked path, or the unpacked file
    std::string listName;      // the picked file's name, before unpacking
    std::string pickerMask;    // the directory picked from last, with "*.*"; kept for the run
    bool unpackedNew = false;  // the first unpack directory holds a list
    bool unpackedOld = false;  // the second one does (the comparison's old list)
};

ChosenList& chosenList();
void resetChosenList();

enum class UnpackSlot { New, Old };

// The unpack directory of a slot, inside the private run directory (made on
// first use, so nothing of ours ever lies in a shared place); empty when the
// run directory cannot be made. The directory itself is made by the unpacking.
std::string unpackDirectory(UnpackSlot slot);

// Removes the unpack directories whose flags are set, with everything in
// them, never following a link; the flags stay. A directory that cannot be
// removed gets the error box "Unable to remove /VARO.$$1" (or $$2). The
// current directory is the same afterwards.
void removeTempDirs();

}  // namespace filelist
