/*
 * Finds the file requests waiting under an outbound directory and turns each into a line of text.
 * listWaitingRequests goes through the own zone's directory and then the zone directories beside
 * it; listZone picks the request files out of one such directory and its point directories, and
 * addRequest reads each file as it is found. The address comes from directory and file names
 * alone, not from what a file holds. Nothing is kept between calls: all steps append to one
 * vector, which is sorted at the end.
 */
#include "netmail/outbound_listing.h"

#include <algorithm>
#include <optional>
#include <tuple>

#include "platform/directory.h"
#include "platform/input_file.h"
#include "platform/text.h"

namespace netmail {
namespace {

// The number that `digits` hex digits spell, any case; nullopt for anything else.
std::optional<uint32_t> hexNumber(std::string_view text, std::size_t digits) {
    // The exact length also guards against overflow: the callers ask for 3 or 8 digits, and 8 just
    // fill the 32 bits.
    if (text.size() != digits) return std::nullopt;
    uint32_t value = 0;
    for (char c : text) {
        const char lower = platform::toLowerAscii(c);
        int digit = -1;
        if (lower >= '0' && lower <= '9') digit = lower - '0';
        if (lower >= 'a' && lower <= 'f') digit = lower - 'a' + 10;
        if (digit < 0) return std::nullopt;
        value = value * 16 + static_cast<uint32_t>(digit);
    }
    return value;
}

// "00f00011.req" gives 0x00f00011: the stem before the one '.'.
std::optional<uint32_t> stemNumber(std::string_view name) {
    // The first dot counts, so "00f00011.a.req" gets a number here too; the callers drop it by its
    // length.
    const std::size_t dot = name.find('.');
    if (dot == std::string_view::npos) return std::nullopt;
    return hexNumber(name.substr(0, dot), 8);
}

// Splits at single spaces and puts each one back, so runs of spaces survive: "NODELIST  !abc"
// becomes "NODELIST  !***". The mask has a fixed length and does not tell how long the password
// is.
std::string maskedLine(std::string_view line) {
    std::string shown;
    std::size_t at = 0;
    while (at < line.size()) {
        const std::size_t end = std::min(line.find(' ', at), line.size());
        const std::string_view word = line.substr(at, end - at);
        shown += !word.empty() && word[0] == '!' ? "!***" : std::string(word);
        if (end < line.size()) shown += ' ';
        at = end + 1;
    }
    return shown;
}

// The first match in the order of kFlowExtensions wins: with both a "clo" and an "hlo" the answer
// is "clo". It returns the table's lower-case spelling whatever the case on disk, as pollMode
// compares exactly.
std::string flowBeside(const std::string& directory, const std::string& stem) {
    for (const std::string_view extension : kFlowExtensions) {
        const std::string name = stem + "." + std::string(extension);
        if (!platform::findNameNoCase(directory, name).empty()) return std::string(extension);
    }
    return {};
}

void addRequest(std::vector<WaitingRequest>& found, const std::string& directory,
                const std::string& name, fido::NodeAddress node) {
    const std::string path = platform::joinPath(directory, name);
    // The first 8 characters are the stem, which holds because listZone passes only names of 12
    // characters with the dot after the eighth. A file that cannot be read still gets its entry,
    // with no names.
    found.push_back(WaitingRequest{node, path, flowBeside(directory, name.substr(0, 8)),
                                   readRequestFile(path)});
}

// The ".req" files of one zone's directory and of its point directories.
void listZone(std::vector<WaitingRequest>& found, const std::string& directory, uint16_t zone) {
    for (const platform::DirEntry& e : platform::listDirectory(directory, "*.req")) {
        const std::optional<uint32_t> stem = stemNumber(e.name);
        if (e.isDirectory || !stem || e.name.size() != 12) continue;
        // The high half is the net and the low half the node: "00f00011.req" is 240/17. The cast
        // cuts off the high half.
        addRequest(found, directory, e.name,
                   {zone, static_cast<uint16_t>(*stem >> 16), static_cast<uint16_t>(*stem), 0});
    }
    for (const platform::DirEntry& pnt : platform::listDirectory(directory, "*.pnt")) {
        const std::optional<uint32_t> stem = stemNumber(pnt.name);
        if (!pnt.isDirectory || !stem || pnt.name.size() != 12) continue;
        const std::string points = platform::joinPath(directory, pnt.name);
        for (const platform::DirEntry& e : platform::listDirectory(points, "*.req")) {
            const std::optional<uint32_t> point = stemNumber(e.name);
            // A point directory's name gives net and node, so the whole stem in it is the point,
            // and one above 16 bits would be cut to a wrong point: "00000005.req" in
            // "00f00011.pnt" is 240/17.5.
            if (e.isDirectory || !point || e.name.size() != 12 || *point > 0xFFFF) continue;
            addRequest(found, points, e.name,
                       {zone, static_cast<uint16_t>(*stem >> 16), static_cast<uint16_t>(*stem),
                        static_cast<uint16_t>(*point)});
        }
    }
}

}  // namespace

std::vector<WaitingName> requestFileNames(std::string_view bytes) {
    std::vector<WaitingName> names;
    std::size_t at = 0;
    while (at < bytes.size()) {
        // Without a further line feed the rest of the bytes is the last line, and the step past
        // its end stops the loop.
        const std::size_t end = std::min(bytes.find('\n', at), bytes.size());
        const std::string line = platform::trimmed(bytes.substr(at, end - at));
        at = end + 1;
        if (line.empty()) continue;
        names.push_back(WaitingName{line.substr(0, line.find(' ')), maskedLine(line)});
    }
    return names;
}

std::vector<WaitingName> readRequestFile(const std::string& path) {
    platform::InputFile file;
    if (!file.open(path)) return {};
    std::string bytes(kMaxRequestBytes, '\0');
    // Cut to the bytes really read, or the zero bytes left in the buffer would end up in the last
    // name.
    bytes.resize(file.readAt(0, bytes.data(), bytes.size()));
    return requestFileNames(bytes);
}

std::string_view pollMode(std::string_view flow) {
    if (flow == "clo") return "crash";
    if (flow == "hlo") return "hold";
    if (flow == "dlo") return "direct";
    if (flow == "flo") return "normal";
    return "no poll";
}

std::string waitingLine(const WaitingRequest& request) {
    std::string line =
        fido::formatAddress(request.node) + " " + std::string(pollMode(request.flow));
    for (const WaitingName& name : request.names) line += " " + name.shown;
    return line;
}

std::vector<WaitingRequest> listWaitingRequests(std::string_view outbound, uint16_t ownZone) {
    std::string base(outbound);
    while (base.size() > 1 && base.back() == '/') base.pop_back();
    std::vector<WaitingRequest> found;
    listZone(found, base, ownZone);
    // Other zones lie beside the outbound: "<outbound>.<zone in three hex digits>".
    const std::string parent = platform::directoryOf(base);
    const std::string own(platform::fileNameOf(base));
    for (const platform::DirEntry& e : platform::listDirectory(parent, own + ".*")) {
        // The 4 are the dot and three digits. The prefix is compared with case, so "OUTBOUND.002"
        // does not belong to "outbound".
        if (!e.isDirectory || e.name.size() != own.size() + 4 ||
            e.name.compare(0, own.size(), own) != 0)
            continue;
        const std::optional<uint32_t> zone =
            hexNumber(std::string_view(e.name).substr(own.size() + 1), 3);
        // The own zone is read from the base directory only. Three hex digits give at most 4095,
        // so the cast below loses nothing.
        if (!zone || *zone == ownZone) continue;
        listZone(found, platform::joinPath(parent, e.name), static_cast<uint16_t>(*zone));
    }
    std::sort(found.begin(), found.end(), [](const WaitingRequest& a, const WaitingRequest& b) {
        return std::tie(a.node.zone, a.node.net, a.node.node, a.node.point) <
               std::tie(b.node.zone, b.node.net, b.node.node, b.node.point);
    });
    return found;
}

}  // namespace netmail
