// The nodelist readers: a line split into fields, a list sniffed and
// indexed, its lookups, and a nodediff applied. A diff made of the list's
// own first line and one command copying every line gives the list back
// whenever the list's CRC is right, and is refused otherwise. The index
// holds what a reading of the list a line at a time gives.
#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "nodelist/nodelist_diff.h"
#include "nodelist/nodelist_format.h"
#include "nodelist/nodelist_index.h"
#include "nodelist/request_flags.h"
#include "nodelist/sysop_lookup.h"
#include "nodelist/userlist_maker.h"

namespace {

long lineCount(std::string_view text) {
    long lines = 0;
    for (std::size_t at = 0; at < text.size(); ++lines) {
        const std::size_t end = text.find('\n', at);
        at = end == std::string_view::npos ? text.size() : end + 1;
    }
    return lines;
}

// The index holds what reading the list a line at a time gives: the same
// entries in order, and the same count of lines passed over.
void expectSlowReading(std::string_view bytes, const nodelist::NodelistIndex& index) {
    const std::string_view list = bytes.substr(0, bytes.find(nodelist::kEndOfFile));
    nodelist::NetContext context;
    std::size_t entries = 0;
    std::size_t skipped = 0;
    for (std::size_t at = 0; at < list.size();) {
        const std::size_t end = std::min(list.find('\n', at), list.size());
        const std::string_view line = list.substr(at, end - at);
        at = end + 1;
        if (line.empty() || line == "\r" || line.front() == ';') continue;
        // A line too long for the index is passed over, its keyword not taken.
        const bool tooLong = line.substr(0, line.find_last_not_of('\r') + 1).size() > 0xFFFF;
        nodelist::NetContext moved = context;
        const std::optional<nodelist::NodeEntry> entry = nodelist::parseNodeEntry(line, moved);
        if (!entry || tooLong) {
            ++skipped;
            continue;
        }
        context = moved;
        if (entries >= index.size() || !(index.entry(entries) == *entry)) std::abort();
        ++entries;
    }
    if (entries != index.size() || skipped != index.skippedLines()) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    nodelist::NetContext context;
    (void)nodelist::parseNodeEntry(bytes, context);
    (void)nodelist::sniffListKind(bytes);

    const nodelist::NodelistIndex index{std::string(bytes)};
    expectSlowReading(bytes, index);
    for (std::size_t at = 0; at < index.size(); ++at) {
        const auto found = index.find(index.address(at));
        if (!found || *found > at) std::abort();  // the first with the address is found
        (void)nodelist::checkRequestTarget(index, index.address(at));
        (void)nodelist::matchCatchword(index, index.sysop(at).substr(0, 4));
    }
    (void)nodelist::userlistBytes(index, nodelist::UserlistLayout::Ulc);

    const std::string_view list = bytes.substr(0, bytes.find(nodelist::kEndOfFile));
    const std::size_t firstEnd = list.find('\n');
    if (firstEnd == std::string_view::npos) return 0;
    const std::string diff = std::string(list.substr(0, firstEnd + 1)) + "C" +
                             std::to_string(lineCount(list)) + "\r\n";
    const nodelist::AppliedDiff applied = nodelist::applyNodediff(bytes, diff);
    if (nodelist::crcMatches(list)) {
        if (applied.fault != nodelist::DiffFault::None || applied.text() != std::string(list) + "\x1A")
            std::abort();
    } else if (applied.fault != nodelist::DiffFault::BadCrc) {
        std::abort();
    }
    return 0;
}
