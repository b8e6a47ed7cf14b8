// The check of the other configured filelists before a file is requested:
// each list is searched for a line whose base name is the chosen file's, and
// the operator decides after seeing where it occurs.
#pragma once

#include <string>
#include <string_view>

#include "settings/config.h"

namespace filelist {

enum class ScanMode {
    Scan,      // the first configured list only
    FullScan,  // all ten
};

// Shows, per configured list, its first line with the base name of `name`
// (letter case counting), "Not found!", "LIST NOT FOUND", "CURRENT LIST!",
// "PACKED, NOT SCANNED" (an archive) or "SKIPPED LIST" (Space), then asks "Request file [Y,n]". True on yes; Esc
// during the scan ends it with false. `viewedList` is the list being viewed.
bool scanOtherLists(ScanMode mode, std::string_view name, const settings::Config& config,
                    const std::string& viewedList);

}  // namespace filelist
