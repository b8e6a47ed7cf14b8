// Packed nodelists and nodediffs unpacked for the user list by the
// unpacker the settings name for the archive's kind, run as a filelist's
// is (filelist::unpackList): on the plain terminal of the screens, or with
// the command line's backend. Handed down to the user list, which cannot
// reach the filelists' unpacking itself.
#pragma once

#include <cstdint>
#include <ostream>
#include <vector>

#include "nodelist/packed_list.h"
#include "settings/config.h"

namespace app {

// Unpacks with the unpackers of `config` (read when it runs, so a setup
// just edited counts), the unpacked bytes bounded by `limit` as a list's
// are (0: 4 GiB or the free space). `config` must outlive it.
nodelist::Unpacker nodelistUnpacker(const settings::Config& config, int64_t limit);

// What the unpacking came to, for the command line: each failure, and each
// copy kept for this run only, in the two lines the screens' box shows.
void reportUnpacked(const std::vector<nodelist::UnpackStep>& unpacked, std::ostream& err);

}  // namespace app
