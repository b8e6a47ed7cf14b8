/*
 * Rewrites a sysop's name with the last word first, derives keys for ordering from names, and lays
 * out user-list lines. listName() splits the name with wordsOf(), and nameKey() builds on its
 * result, so the key follows the list form. sortKey() and userlistLine() take the name as it is
 * given and do not reorder it.
 */
#include "nodelist/list_name.h"

#include <algorithm>
#include <cstdio>

#include "platform/text.h"

namespace nodelist {

namespace {

constexpr std::size_t kUlcAddressColumns = 20;

struct Words {
    std::string_view given;    // everything before the last word, trimmed
    std::string_view surname;  // the last word
};

bool isBlank(char c) { return c == ' ' || c == '\t'; }

// Works from the right end: "Jan van der Berg " gives the surname "Berg" and the given part "Jan
// van der". One word leaves `given` empty, blanks alone leave both empty.
Words wordsOf(std::string_view sysop) {
    std::size_t end = sysop.size();
    while (end > 0 && isBlank(sysop[end - 1])) --end;
    std::size_t start = end;
    while (start > 0 && !isBlank(sysop[start - 1])) --start;
    std::size_t givenEnd = start;
    while (givenEnd > 0 && isBlank(sysop[givenEnd - 1])) --givenEnd;
    std::size_t givenStart = 0;
    while (givenStart < givenEnd && isBlank(sysop[givenStart])) ++givenStart;
    return {sysop.substr(givenStart, givenEnd - givenStart), sysop.substr(start, end - start)};
}

// The given names with each run of blanks made one blank.
void appendWords(std::string& out, std::string_view text) {
    // A blank is owed until the next character comes, so a run, tabs included, becomes one space
    // and none is left at the end.
    bool blank = false;
    for (const char c : text) {
        if (isBlank(c)) {
            blank = true;
            continue;
        }
        if (blank) out.push_back(' ');
        blank = false;
        out.push_back(c);
    }
}

// Unsigned, because a negative char widened in nameKey() would set all the higher bytes of the
// key.
uint8_t folded(char c) { return static_cast<uint8_t>(platform::toLowerAscii(c)); }

}  // namespace

std::string listName(std::string_view sysop) {
    const Words words = wordsOf(sysop);
    std::string name(words.surname);
    if (!words.given.empty()) {
        name += ", ";
        appendWords(name, words.given);
    }
    return name;
}

std::string sortKey(std::string_view name) {
    std::string key(name);
    std::transform(key.begin(), key.end(), key.begin(), platform::toLowerAscii);
    return key;
}

uint64_t nameKey(std::string_view sysop) {
    const std::string name = listName(sysop);
    uint64_t key = 0;
    // "Jan Berg" and "Jaap Berg" both give "berg, ja": equal keys do not mean equal names.
    for (std::size_t i = 0; i < 8; ++i) key = key << 8 | folded(i < name.size() ? name[i] : ' ');
    return key;
}

std::optional<UserlistLayout> layoutNamed(std::string_view name) {
    if (platform::equalsNoCase(name, "ulc")) return UserlistLayout::Ulc;
    if (platform::equalsNoCase(name, "goldnode")) return UserlistLayout::Goldnode;
    return std::nullopt;
}

std::string userlistLine(std::string_view name, const fido::NodeAddress& address,
                         UserlistLayout layout) {
    std::string text = fido::formatAddress(address);
    if (layout == UserlistLayout::Goldnode) {
        char line[64];
        // Both fields are padded and cut to width, so 36 + 24 + 1 characters and the closing zero
        // fit in 64.
        std::snprintf(line, sizeof line, "%-36.36s%24.24s\n", std::string(name).c_str(),
                      text.c_str());
        return line;
    }
    if (address.point == 0) text += ".0";
    std::string line(name.substr(0, kListNameColumns));
    line.resize(kListNameColumns, ' ');
    // An address of 11 characters gets 9 blanks before it. One of 20 or more still gets one,
    // keeping it apart from the name, and the line grows past 60 columns.
    line.append(kUlcAddressColumns - std::min(text.size(), kUlcAddressColumns - 1), ' ');
    return line + text + "\r\n";
}

}  // namespace nodelist
