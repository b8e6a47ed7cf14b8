// Request > Filelists: the operator picks a new and an old filelist of one
// system (each possibly packed); the file entries of the new list whose base
// name no old entry has are shown and written to "differ.txt" in the current
// directory, which may then be renamed.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "compare/filelist_sort.h"
#include "filelist/chosen_list.h"
#include "settings/config.h"

namespace compare {

// A comparison that came to its report.
struct Comparison {
    std::string newList;  // as chosen (an archive, not what came out of it)
    std::string oldList;
    int64_t newFiles = 0;
    std::string report;  // where the report lies; empty with no new files
};

// The item function of Request > Filelists; nothing when it was given up
// or failed (a box has said why).
std::optional<Comparison> compareFilelists(const settings::Config& config,
                                           filelist::ChosenList& chosen);

// The comparison's line in the log: "compare NEW OLD: 3 new files, differ.txt".
std::string comparisonLogText(const Comparison& comparison);

// Lists and writes the new files to `reportPath`, reading the new list from
// its start and looking each name up among the old names; Esc
// stops early. On the screens the new files scroll through the report
// window as they are found, and a key ends it; the command line shows
// nothing and prints the report once it is complete. The report is written
// under a temporary name beside it and renamed over it when complete. Ends
// with the sorted list deleted. Gives the number of new files (the report is
// deleted when there are none), or nothing when it could not be written
// (told to `failed`; an old report then stays as it was).
std::optional<int64_t> reportNewFiles(SortedOldList& lists, const FailureSink& failed,
                                      const std::string& reportPath = "differ.txt",
                                      CompareMode mode = CompareMode::Screens);

// The prompt "Rename DIFFER.TXT to:". A name given is taken relative to the
// current directory; a file of that name is replaced by the report, a
// directory of that name is refused. Gives the report's name afterwards.
std::string renameReport();

}  // namespace compare
