/*
 * Looks up sysops in the nodelist index, by the start of a user-list line or by address. The
 * search takes the index's candidates, renders each as a line, keeps those that truly begin with
 * the catchword, then sorts and caps them. Both lookups pass the sysop through listName.
 */
#include "nodelist/sysop_lookup.h"

#include <algorithm>

#include "nodelist/list_name.h"
#include "platform/text.h"

namespace nodelist {

namespace {

struct Match {
    std::string key;  // the name in lower case
    std::string line;
};

}  // namespace

CatchwordMatches matchCatchword(const NodelistIndex& index, std::string_view catchword) {
    const std::string wanted = platform::trimmed(catchword);
    std::vector<Match> matches;
    for (const std::size_t at : index.nameCandidates(wanted)) {
        const std::string name = listName(index.sysop(at));
        std::string line = userlistLine(name, index.address(at), UserlistLayout::Ulc);
        if (line.size() < wanted.size() ||
            !platform::equalsNoCase(std::string_view(line).substr(0, wanted.size()), wanted)) {
            continue;
        }
        platform::trim(line);
        line.resize(std::min(line.size(), kMatchChars));
        matches.push_back({sortKey(name), std::move(line)});
    }
    std::stable_sort(matches.begin(), matches.end(),
                     [](const Match& a, const Match& b) { return a.key < b.key; });
    CatchwordMatches found;
    // Taken from the full count before the cut: 60 matches leave it false, 61 give 60 lines and
    // true.
    found.tooMany = matches.size() > kMaxMatches;
    for (std::size_t i = 0; i < std::min(matches.size(), kMaxMatches); ++i) {
        found.lines.push_back(std::move(matches[i].line));
    }
    return found;
}

std::optional<std::string> listNameAt(const NodelistIndex& index, const fido::NodeAddress& address) {
    const std::optional<std::size_t> at = index.find(address);
    if (!at) return std::nullopt;
    std::string name = listName(index.sysop(*at));
    // Cut before trimming, since the cut can fall just after a space inside the name.
    name.resize(std::min(name.size(), kListNameColumns));
    platform::trim(name);
    if (name.empty()) return std::nullopt;
    return name;
}

}  // namespace nodelist
