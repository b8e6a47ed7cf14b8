// The selection on a viewer page: its name column becomes a pick list, and
// every name taken goes into the request buffer with the size from its
// line, in the scan modes only after the other configured lists have been
// checked for it. A second window shows what the buffer holds meanwhile.
#pragma once

#include <cstdint>

#include "filelist/chosen_list.h"
#include "filelist/line_index.h"

namespace filelist {

enum class SelectionMode {
    Normal,    // F1: take the names as they are chosen
    Scan,      // F4: check the first configured list first
    FullScan,  // F5: check all ten
};

// The page of `pageHeight` lines (at most 20) from `topLine`; returns on
// Esc, or when the buffer is already full as a name is chosen. Each name
// taken keeps `password` (empty: none), the one active while it was picked.
// The lines of a `utf8` list are taken in CP437, as the viewer shows them: a
// name may then start with a letter beyond ASCII, and one with a character
// CP437 lacks is refused with a box.
void selectFromPage(Browsing& browsing, SelectionMode mode, const LineIndex& index, int64_t topLine,
                    int pageHeight, const std::string& password, bool utf8 = false);

}  // namespace filelist
