// Request > Filelists: the operator picks a new and an old filelist of one
// system (each possibly packed); the file entries of the new list whose base
// name no old entry has are shown and written to "differ.txt" in the current
// directory, which may then be renamed.
#pragma once

#include <cstdint>
#include <optional>

#include "compare/filelist_sort.h"
#include "filelist/chosen_list.h"
#include "settings/config.h"

namespace compare {

// The item function of Request > Filelists.
void compareFilelists(const settings::Config& config, filelist::ChosenList& chosen);

// Lists and writes the new files to `reportPath`, reading the new list from
// its start and looking each name up in its group of the sorted list; Esc
// stops early. The report is written under a temporary name beside it and
// renamed over it when complete. Ends with a key and the sorted list deleted.
// Gives the number of new files (the report is deleted when there are none),
// or nothing when it could not be written (told to `failed`; an old report
// then stays as it was).
std::optional<int64_t> reportNewFiles(SortedOldList& lists, const FailureSink& failed,
                                      const std::string& reportPath = "differ.txt");

// The prompt "Rename DIFFER.TXT to:". A name given is taken relative to the
// current directory; a file of that name is replaced by the report, a
// directory of that name is refused.
void renameReport();

}  // namespace compare
