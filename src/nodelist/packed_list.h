// Packed nodelists and nodediffs as they are sent: NODELIST.Z51 is a ZIP
// holding NODELIST.351 (the letter names the packer, the digits are the
// last two of the day number), NODEDIFF.A58 an ARC holding NODEDIFF.358.
// Which of them are worth unpacking, and the unpacking itself: the file an
// archive held is written beside it, so that the next start, the diffs and
// the index find a plain list; when that directory takes no file, the copy
// in the run directory serves this run. The unpacker itself is the
// caller's (the configured one of the archive's kind, run on the terminal).
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "nodelist/outcome.h"

namespace nodelist {

// The two digits of a packed name's extension, a letter followed by two
// digits: NODELIST.Z51 gives 51; nothing for any other name.
std::optional<int> packedDigitsOfName(std::string_view name);

// The day a packed name with those digits stands for, seen from `day`: of
// the days ending in them, the one nearest to `day`, in its year or in the
// one before or after (of 365 days); of two as near, the earlier.
struct PackedDay {
    int number = 0;  // the day number, 1 to 366
    int after = 0;   // how many days after `day`; negative when before
};
PackedDay packedDayNear(int digits, int day);

// Unpacks the archive at `archive` with the unpacker of slot `packer`
// (0 ARC to 5 ARJ) into the directory `into`: the outcome's path is the one
// file it held, or the two lines that say why there is none.
using Unpacker =
    std::function<Outcome(const std::string& archive, int packer, const std::string& into)>;

// What unpacking one archive came to.
struct UnpackStep {
    std::string archive;
    Outcome outcome;          // the plain file to use, or why there is none
    bool forThisRun = false;  // written into the run directory: none beside
};

// The two lines that tell of a copy kept for this run only.
std::pair<std::string, std::string> forThisRunNotice(const UnpackStep& step);

// Where this run keeps what could not be written beside its archive;
// empty while nothing is kept.
std::string keptForRunDirectory();

enum class Packed { Nodelist, Nodediff };

// Unpacks the archive and places the file it held beside it under its own
// name: a NODELIST.nnn that is a nodelist, or a NODEDIFF.nnn. A file of that
// name beside it already is taken as it is, never written over; when it is
// no nodelist where one is wanted, or nothing can be written there, the
// file unpacked is kept in the run directory for this run.
UnpackStep unpackBeside(const std::string& archive, Packed kind, const Unpacker& unpack);

// The newest packed nodelist among the files of `directory` that match
// `pattern` (a packed extension, an archive by content, no NODEDIFF): the
// one made last, and after `plainDay` (the newest plain list's) when there
// is one; empty when there is none.
std::string newerPackedNodelist(const std::string& directory, std::string_view pattern,
                                std::optional<int> plainDay);

// The nodelist a packed one was unpacked to before: the newest NODELIST.351
// beside NODELIST.Z51 (its name, a day ending in its digits); empty when
// there is none.
std::string unpackedBefore(const std::string& archive);

// The packed nodediffs in `directories` (NODEDIFF. and a packed extension,
// an archive by content) made after the list of `listDay`, the next one
// first; left out are the ones in `tried` and those whose NODEDIFF.nnn of
// that day lies in one of the directories already.
std::vector<std::string> newerPackedNodediffs(const std::vector<std::string>& directories,
                                              int listDay, const std::vector<std::string>& tried);

}  // namespace nodelist
