// Choosing a filelist to view: from the directory used last time or from a
// drive (a mounted file system), unpacked first when it is an archive.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "filelist/chosen_list.h"

namespace filelist {

// Request > Request List: the operator picks a list with the file picker;
// an archive is unpacked by the unpacker configured for its type; the list
// is then viewed. Back to the menu afterwards, or as soon as he gives up.
void requestList(Browsing& browsing);

// The list at `path` viewed as Request List views a picked one: an archive
// is unpacked first, its unpack directory removed afterwards.
void viewListFile(Browsing& browsing, const std::string& path);

// The drive list: the mounted file systems, the one holding the current
// directory under the bar. On a choice its mount point becomes the current
// directory, unless it is the one under the bar to begin with, which keeps
// the current directory (as a DOS drive keeps its own); the answer is then
// true. Esc answers false.
bool chooseDrive();

// The file the operator picks with the file picker: from the directory
// picked from last when he says so ("Use previous path [Y,n] "), else from
// the drive he chooses; nothing when he gives up. The directory picked from
// is remembered in `chosen` for the next time. The current directory may
// be another afterwards.
std::optional<std::string> pickListFile(ChosenList& chosen, bool helpLine);

// The archive type of a path by its file name's extension, letters in any
// case: 0 ARC, 1 ZIP, 2 ZOO, 3 LZH, 4 PAK, 5 ARJ (the unpacker slots); -1
// for any other file.
int packerIndexOf(std::string_view path);

// Where a failure is told: an error box on the screens, a line on the
// command line. The two lines of the box.
using FailureSink = std::function<void(std::string_view line1, std::string_view line2)>;

// Runs `command` (program and options, each word its own argument) with the
// archive's path last, inside the slot's unpack directory, on the plain
// terminal. Returns the path of the unpacked list: the one file unpacked,
// the file the operator picks when there are several, a path naming no file
// when nothing was unpacked, and an empty text when the unpacker could not
// be started or said it failed (a non-zero exit status), the operator picked
// nothing, a member left the directory, the list is no plain file (a link, a
// device) or the unpacker's output passed `limit` (it is then killed; 0: 4 GiB
// or what the run directory's file system can take less a margin, whichever is
// less). Failures are told to `failed` (an error box when none is given). The
// current directory is the same afterwards.
std::string unpackList(UnpackSlot slot, const std::string& archivePath, const std::string& command,
                       int64_t limit = 0, const FailureSink& failed = {});

}  // namespace filelist
