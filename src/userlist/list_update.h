// Bringing the nodelist the user-list path names up to date with the
// nodediffs that lie beside it, one after the other, before it is indexed.
#pragma once

#include <string>
#include <vector>

#include "nodelist/nodelist_source.h"
#include "nodelist/outcome.h"

namespace userlist {

struct DiffStep {
    std::string diff;          // the nodediff's path
    nodelist::Outcome outcome;  // the new list, or why the diff was refused
};

struct ListUpdate {
    nodelist::ListSource source;  // the list to index: the newest one made
    std::vector<DiffStep> steps;  // the diffs tried, in order
};

// Applies each newer nodediff in turn (nodelist::findNewerNodediff) to the
// nodelist that `configured` leaves the newest of; the first refused one ends
// the chain with the lists made so far kept. A nodelist the path names
// itself is taken as it is: the operator chose that one.
ListUpdate updateNodelist(const std::string& configured);

}  // namespace userlist
