// Finding the nodelist the user-list path leads to, a packed one unpacked
// first, and bringing it up to date with the nodediffs that lie beside it
// (packed ones unpacked as well), one after the other, before it is
// indexed. The unpacking is the caller's: the screens and the command line
// each hand in the configured unpackers (nodelist::Unpacker); without one
// packed lists are passed over.
#pragma once

#include <string>
#include <vector>

#include "nodelist/nodelist_source.h"
#include "nodelist/outcome.h"
#include "nodelist/packed_list.h"

namespace userlist {

struct DiffStep {
    std::string diff;           // the nodediff's path
    nodelist::Outcome outcome;  // the new list, or why the diff was refused
};

struct ListUpdate {
    nodelist::ListSource source;                 // the list to index: the newest one reached
    std::vector<nodelist::UnpackStep> unpacked;  // the archives unpacked, in order
    std::vector<DiffStep> steps;                 // the diffs tried, in order
};

// The list the configured path leads to (nodelist::resolveListSource). A
// packed nodelist newer than the plain ones is unpacked beside itself and
// taken; when it cannot be unpacked, the newest plain list is taken, if
// there is one.
ListUpdate findNodelist(const std::string& configured, const nodelist::Unpacker& unpack);

// findNodelist, then each newer nodediff in turn (nodelist::findNewerNodediff,
// a packed one unpacked first) applied to the list reached; the first
// refused one ends the chain with the lists made so far kept. A nodelist the
// path names itself is first taken to the newest list of its name beside it
// (NODELIST.358 made last week for a path naming NODELIST.351), never made
// again; one without a day number as extension is taken as it is.
ListUpdate updateNodelist(const std::string& configured, const nodelist::Unpacker& unpack);

}  // namespace userlist
