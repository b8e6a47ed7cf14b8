// Nodediffs: the weekly difference that turns one distribution nodelist
// into the next. The diff's first line repeats the old list's first line;
// then "Cn" copies n lines of the old list, "Dn" skips n of them and "An"
// adds the n lines of the diff that follow. The new list's first line ends
// in the CRC-16 of everything after it up to the end-of-file byte, which
// must come out right for the new list to be taken.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "nodelist/crc16.h"
#include "nodelist/outcome.h"

namespace nodelist {

// The first line of a list, without its line end.
std::string_view firstLineOf(std::string_view list);
// The CRC a list's first line states: the decimal number at its end.
std::optional<uint16_t> statedCrc(std::string_view firstLine);
// The day of the year a first line names after "Day number".
std::optional<int> dayNumberOfHeader(std::string_view firstLine);
// Whether the CRC of the list's bytes after its first line, up to the
// end-of-file byte, is the one its first line states.
bool crcMatches(std::string_view list);

enum class DiffFault {
    None,
    OtherList,  // the diff's first line is not the list's: another day's diff
    Damaged,    // a command that is none, or that runs past either file's end
    BadCrc,     // the new list's CRC is missing or wrong
};

struct AppliedDiff {
    std::vector<uint8_t> list;  // the new list, ending in the end-of-file byte
    DiffFault fault = DiffFault::None;
    std::string_view text() const {
        return {reinterpret_cast<const char*>(list.data()), list.size()};
    }
};

// The new list made from the old one and a diff; with a fault, no list.
AppliedDiff applyNodediff(std::string_view oldList, std::string_view diff);

// Applies the diff at `diffPath` to the list at `listPath` and writes the
// new list beside the old one under the old list's name with the new day
// number as its extension ("NODELIST.358" and "NODEDIFF.365" give
// "NODELIST.365"; without a day in the diff's name, the one its new first
// line names). The file is written in full before it takes its name, and
// never over a file of that name; a diff that does not fit changes nothing.
// The outcome's path is the new list.
Outcome applyNodediffFile(const std::string& listPath, const std::string& diffPath);

// A nodediff beside the list or in one of `alsoIn` (NODEDIFF.nnn in any
// case) that applies to it, its first line being the list's; empty when
// there is none.
std::string findNewerNodediff(const std::string& listPath,
                              const std::vector<std::string>& alsoIn = {});

}  // namespace nodelist
