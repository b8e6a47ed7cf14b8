/*
 * Turns the configured path into the one list to read, by testing in turn for an empty path, a
 * directory, a wildcard mask, a missing file, an archive and at last the kind of text. Among
 * several nodelists the day numbers in the names set the order and the first bytes then decide, so
 * files are opened from the newest on until a real nodelist is met. The day of the plain list
 * found is the measure for packed ones. Nothing is kept between calls, and failures travel inside
 * the Outcome.
 */
#include "nodelist/nodelist_source.h"

#include <algorithm>
#include <numeric>

#include "fido/archive_kind.h"
#include "nodelist/packed_list.h"
#include "platform/directory.h"
#include "platform/files.h"
#include "platform/text.h"

namespace nodelist {

namespace {

constexpr std::size_t kSniffBytes = 4096;
// Lists lying side by side are taken to span no more than this many days; a wider spread, such as
// 6 and 358, means that a new year lies between.
constexpr int kHalfYear = 183;
constexpr int kYearDays = 366;

Outcome nothingThere() {
    return failed("Wrong path to FIDOUSER.LST specified!", "Automatic name lookup disabled!");
}

Outcome foundOrNothing(std::string path) {
    if (path.empty()) return nothingThere();
    return Outcome{.path = std::move(path)};
}

// The first bytes of a file; fewer when it is shorter, none when unreadable.
std::string headOf(const std::string& path, std::size_t bytes, bool& atEnd) {
    platform::BinaryFile file;
    if (!file.open(path, platform::OpenMode::Read)) return {};
    std::string head(bytes, '\0');
    head.resize(file.read(head.data(), head.size()));
    // Set only once the file has opened, so callers start with true and an unreadable file counts
    // as an empty, complete one.
    atEnd = file.atEnd();
    return head;
}

// The newest nodelist of the files matching the pattern, and a packed one
// newer than that.
ListSource nodelistIn(const std::string& directory, std::string_view pattern) {
    const std::string plain = newestNodelist(directory, pattern);
    const std::optional<int> plainDay =
        plain.empty() ? std::nullopt : dayNumberOfName(platform::fileNameOf(plain));
    // A failed `found` can still come with a packed list: without a plain one plainDay is empty
    // and there is no day to beat.
    return {SourceKind::Nodelist, foundOrNothing(plain), directory, false,
            newerPackedNodelist(directory, pattern, plainDay)};
}

ListSource namedArchive(const std::string& configured) {
    const std::string before = unpackedBefore(configured);
    // Only one of the two is filled: the list unpacked earlier as `found`, or the archive as
    // `packed` beside a failed `found`.
    return {SourceKind::Nodelist, foundOrNothing(before), platform::directoryOf(configured), true,
            before.empty() ? configured : std::string()};
}

}  // namespace

std::optional<int> dayNumberOfName(std::string_view name) {
    const std::size_t dot = name.rfind('.');
    // The dot and three characters make 4, so NODELIST.003 passes; the digit test then drops
    // NODELIST.Z51, and the range test drops 000 and 367.
    if (dot == std::string_view::npos || name.size() - dot != 4) return std::nullopt;
    const std::string_view extension = name.substr(dot + 1);
    if (!std::all_of(extension.begin(), extension.end(), [](char c) { return c >= '0' && c <= '9'; }))
        return std::nullopt;
    const int day = static_cast<int>(platform::leadingNumber(extension));
    if (day < 1 || day > kYearDays) return std::nullopt;
    return day;
}

std::vector<std::size_t> newestFirst(const std::vector<int>& days) {
    std::vector<std::size_t> order(days.size());
    std::iota(order.begin(), order.end(), 0);
    // For an empty range minmax_element gives end iterators, which must not be dereferenced.
    if (days.empty()) return order;
    const auto [low, high] = std::minmax_element(days.begin(), days.end());
    const bool crossed = *high - *low > kHalfYear;
    auto age = [&](std::size_t at) {
        // Days 358, 365 and 6 spread over 359, so 6 counts as 372 and the order becomes 6, 365,
        // 358.
        return crossed && days[at] < kHalfYear ? days[at] + kYearDays : days[at];
    };
    // Stable, so that lists of the same day keep the order of the directory listing.
    std::stable_sort(order.begin(), order.end(),
                     [&](std::size_t a, std::size_t b) { return age(a) > age(b); });
    return order;
}

ListKind sniffListFile(const std::string& path) {
    bool atEnd = true;
    std::string head = headOf(path, kSniffBytes, atEnd);
    // A line cut off by the limit says nothing.
    if (!atEnd && head.find('\n') != std::string::npos) head.erase(head.rfind('\n') + 1);
    return sniffListKind(head);
}

int archivePackerOfFile(const std::string& path) {
    bool atEnd = true;
    return fido::archivePackerOf(headOf(path, fido::kArchiveHeadBytes, atEnd));
}

std::string newestNodelist(const std::string& directory, std::string_view pattern) {
    std::vector<std::string> names;
    std::vector<int> days;
    for (const platform::DirEntry& entry : platform::listDirectory(directory, pattern)) {
        const std::optional<int> day = dayNumberOfName(entry.name);
        if (entry.isDirectory || !day) continue;
        // Names and days grow in step, so that a position from newestFirst serves both.
        names.push_back(entry.name);
        days.push_back(*day);
    }
    for (std::size_t at : newestFirst(days)) {
        const std::string path = platform::joinPath(directory, names[at]);
        // A day number alone proves nothing: a file with other content is passed over for the next
        // older one.
        if (sniffListFile(path) == ListKind::Nodelist) return path;
    }
    return {};
}

ListSource resolveListSource(const std::string& configured) {
    if (configured.empty()) return {SourceKind::Userlist, nothingThere()};
    if (platform::isDirectory(configured)) {
        // FIDOUSER.LST wins over the nodelists in the same directory, whatever their days, and
        // packed lists are then not looked for.
        const std::string userlist = platform::findNameNoCase(configured, "fidouser.lst");
        if (!userlist.empty()) {
            return {SourceKind::Userlist, Outcome{.path = platform::joinPath(configured, userlist)},
                    configured};
        }
        return nodelistIn(configured, "*");
    }
    // A mask has to be split off before the existence test below, since it names no single file
    // and would end as a wrong path.
    if (platform::fileNameOf(configured).find_first_of("*?") != std::string_view::npos) {
        std::string directory;
        std::string pattern;
        platform::splitMask(configured, directory, pattern);
        return nodelistIn(directory, pattern);
    }
    const std::string directory = platform::directoryOf(configured);
    if (!platform::fileExists(configured)) return {SourceKind::Userlist, nothingThere(), directory};
    // Archives are told by content, not by extension, before the text kinds are tried.
    if (archivePackerOfFile(configured) >= 0) return namedArchive(configured);
    switch (sniffListFile(configured)) {
        case ListKind::Userlist:
            return {SourceKind::Userlist, Outcome{.path = configured}, directory, true};
        case ListKind::Nodelist:
            return {SourceKind::Nodelist, Outcome{.path = configured}, directory, true};
        default:
            return {SourceKind::Userlist,
                    failed(std::string(platform::fileNameOf(configured)) + " is no user list or nodelist",
                           "Automatic name lookup disabled!"),
                    directory};
    }
}

}  // namespace nodelist
