// The old filelist of a comparison reduced to the names of its file entries:
// the base names held in memory for the comparison's lookups and, on the
// screens, the sorted list "sorted.txt", one name per line (CR LF), grouped
// by the leading character in ascending order, the old order kept inside a
// group, with a table of where each group starts.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "compare/old_names.h"
#include "filelist/list_choice.h"
#include "platform/files.h"

namespace compare {

// One slot per leading character from '0' to 'z', so that lower-case letters
// get groups of their own, plus the end slot after 'z'. A slot holds the
// offset of the group's first line in the sorted list; 0 when the character
// has no group (and for the group that opens the list). The end slot is 0
// here; the comparison puts the sorted list's length there.
constexpr char kFirstGroupChar = '0';
constexpr char kLastGroupChar = 'z';
constexpr int kEndSlot = kLastGroupChar - kFirstGroupChar + 1;
constexpr int kBucketSlots = kEndSlot + 1;
using BucketTable = std::array<int64_t, kBucketSlots>;

// The slot of a leading character from '0' to 'z'; -1 for any other.
int bucketSlot(char leading);

// The entry parser: the name column (the first 13 bytes) of a piece of a
// filelist that is a file entry, nothing for any other piece.
std::optional<std::string_view> entryNameColumn(std::string_view piece);

// The sorted list of work records, each a name column followed by CR LF
// (15 bytes; a shorter tail is ignored), and where its groups start.
struct SortedNames {
    std::string lines;
    BucketTable bucketStart{};
    int groupsShown = 0;  // groups from '0' to 'Z', one progress block each
};
SortedNames sortNameColumns(std::string_view records);

// What the sort hands to the report: the new list open at its start, the
// sorted list open with its group table (on the screens), and the old names
// gathered while the old list was read, so that the report looks them up in
// memory instead of reading the sorted list back.
struct SortedOldList {
    platform::BinaryFile newList;
    platform::BinaryFile sorted;
    std::string sortedPath;
    BucketTable bucketStart{};
    OldNames oldNames;
};

using filelist::FailureSink;

// Where a comparison runs: on the screens, with its windows and the work
// files of the old list, "varo.$$$" and the sorted list "sorted.txt"; or for
// the command line, which draws nothing and needs no work file, since the
// old names are held in memory all the same.
enum class CompareMode { Screens, CommandLine };

// Opens the new list and the old list (read only: a list that may not be
// written is compared all the same) and gathers the old names; on the
// screens also "sorted.txt" and its work file "varo.$$$" in the run
// directory, writing the sorted list with a progress window. Nothing when it
// failed: it has told `failed` ("Could not open:" or "Not enough memory to
// read:") and removed its files. The work file is gone either way.
std::optional<SortedOldList> sortOldFilelist(const std::string& newListPath,
                                             const std::string& oldListPath,
                                             const FailureSink& failed,
                                             CompareMode mode = CompareMode::Screens);

// Closes the sorted list and deletes it.
void discardSortedList(SortedOldList& lists);

}  // namespace compare
