// Which list the configured user-list path names: a directory with
// FIDOUSER.LST (as always), a FIDOUSER.LST or a nodelist file named
// itself (told apart by content), a directory of nodelists, or a nodelist
// name with its day number left open ("NODELIST.*"); of several nodelists
// the newest counts. A packed nodelist there that is newer than the plain
// ones is named for unpacking (nodelist/packed_list.h), not looked into.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "nodelist/nodelist_format.h"
#include "nodelist/outcome.h"

namespace nodelist {

// The day of the year in a name's extension: NODELIST.003 gives 3; nothing
// unless the extension is three digits, 1 to 366.
std::optional<int> dayNumberOfName(std::string_view name);

// The positions of day numbers of lists kept side by side, newest first:
// the highest day first, except that days spread over more than half a
// year have crossed a new year, whose days then count after the old year's.
std::vector<std::size_t> newestFirst(const std::vector<int>& days);

// The kind of the file at `path` by its first bytes; Unknown when it cannot
// be read.
ListKind sniffListFile(const std::string& path);

// The unpacker slot of the archive at `path` by its first bytes
// (fido::archivePackerOf); -1 when it is none or cannot be read.
int archivePackerOfFile(const std::string& path);

// The newest nodelist among the files of `directory` that match `pattern`
// and have a day number as extension; empty when there is none.
std::string newestNodelist(const std::string& directory, std::string_view pattern);

enum class SourceKind { Userlist, Nodelist };

struct ListSource {
    SourceKind kind = SourceKind::Userlist;
    Outcome found;          // the path of the list, or why there is none
    std::string directory;  // where the lists lie: the one named, or the file's or pattern's
    bool named = false;     // the path names the list (or its archive) itself
    std::string packed;     // a packed nodelist to unpack first, newer than `found`; or none
};

// The list the configured path names. When nothing is there, the lines are
// those the user list has always given: "Wrong path to FIDOUSER.LST
// specified!" / "Automatic name lookup disabled!"; a file that is neither
// list says so. An archive named itself is `packed` unless the list it
// held lies beside it already, which is then `found`.
ListSource resolveListSource(const std::string& configured);

}  // namespace nodelist
