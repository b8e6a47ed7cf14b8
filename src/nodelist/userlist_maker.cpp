/*
 * Turns the nodelist index into the bytes of a user list and puts them in a file. Names are
 * collected with their index positions, sorted by key and only then rendered, so the address is
 * fetched by position after the sort.
 */
#include "nodelist/userlist_maker.h"

#include <algorithm>
#include <vector>

#include "platform/files.h"

namespace nodelist {

namespace {

struct Named {
    std::string key;  // the name in lower case
    std::string name;
    std::size_t at = 0;
};

}  // namespace

std::string userlistBytes(const NodelistIndex& index, UserlistLayout layout) {
    std::vector<Named> named;
    named.reserve(index.size());
    for (std::size_t at = 0; at < index.size(); ++at) {
        std::string name = listName(index.sysop(at));
        if (name.empty()) continue;
        // Needs its own statement ahead of the push, which moves the name away.
        std::string key = sortKey(name);
        named.push_back({std::move(key), std::move(name), at});
    }
    std::stable_sort(named.begin(), named.end(),
                     [](const Named& a, const Named& b) { return a.key < b.key; });
    std::string bytes;
    for (const Named& entry : named) bytes += userlistLine(entry.name, index.address(entry.at), layout);
    return bytes;
}

Outcome writeUserlistFile(const NodelistIndex& index, const std::string& path,
                          UserlistLayout layout) {
    const std::string bytes = userlistBytes(index, layout);
    if (!platform::replaceFile(path, std::vector<uint8_t>(bytes.begin(), bytes.end()))) {
        // A path without a slash is named whole: rfind gives npos, and npos + 1 wraps to 0.
        return failed("Could not write " + path.substr(path.rfind('/') + 1),
                      "Check the path and the disk");
    }
    return Outcome{.path = path};
}

}  // namespace nodelist
