// What kind of archive a file is by its first bytes, for files whose name
// does not say it (NODELIST.Z51 is a ZIP, NODELIST.A51 an ARC): the index
// of the unpacker slot of that kind, in the slots' order ARC, ZIP, ZOO,
// LZH, PAK, ARJ. Pure.
#pragma once

#include <cstddef>
#include <string_view>

namespace fido {

// The kinds in the order of the unpacker slots, as their extensions name them.
constexpr std::string_view kPackerKinds[] = {"ARC", "ZIP", "ZOO", "LZH", "PAK", "ARJ"};

// The first bytes that tell every kind apart.
constexpr std::size_t kArchiveHeadBytes = 32;

// The unpacker slot of the archive whose file begins with `head`; -1 for
// anything else. ARC and PAK share one format: an archive whose first
// member is packed with one of PAK's own methods (10 and 11) is a PAK.
int archivePackerOf(std::string_view head);

}  // namespace fido
