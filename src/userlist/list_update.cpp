#include "userlist/list_update.h"

#include <algorithm>
#include <optional>

#include "nodelist/nodelist_diff.h"
#include "platform/directory.h"

namespace userlist {

namespace {

// Where the diffs of the list may lie besides its own directory: where the
// path leads, and where this run keeps what it unpacked.
std::vector<std::string> diffDirectories(const nodelist::ListSource& source) {
    std::vector<std::string> directories;
    for (std::string directory : {source.directory, nodelist::keptForRunDirectory()}) {
        if (!directory.empty()) directories.push_back(std::move(directory));
    }
    return directories;
}

// The newest list of the same name beside it: the one itself, or one made
// from it earlier.
std::string newestOfItsName(const std::string& list) {
    const std::string_view name = platform::fileNameOf(list);
    const std::string pattern = std::string(name.substr(0, name.rfind('.'))) + ".*";
    const std::string newest = nodelist::newestNodelist(platform::directoryOf(list), pattern);
    return newest.empty() ? list : newest;
}

// Unpacks the next packed nodediff made after the list that was not tried
// yet; false when there is none left.
bool unpackNewerDiff(ListUpdate& update, std::vector<std::string>& tried,
                     const nodelist::Unpacker& unpack) {
    const std::optional<int> day =
        nodelist::dayNumberOfName(platform::fileNameOf(update.source.found.path));
    if (!unpack || !day) return false;
    const std::vector<std::string> packed =
        nodelist::newerPackedNodediffs(diffDirectories(update.source), *day, tried);
    if (packed.empty()) return false;
    tried.push_back(packed.front());
    update.unpacked.push_back(
        nodelist::unpackBeside(packed.front(), nodelist::Packed::Nodediff, unpack));
    return true;
}

}  // namespace

ListUpdate findNodelist(const std::string& configured, const nodelist::Unpacker& unpack) {
    ListUpdate update{nodelist::resolveListSource(configured), {}, {}};
    nodelist::ListSource& source = update.source;
    if (source.packed.empty() || !unpack) return update;
    update.unpacked.push_back(
        nodelist::unpackBeside(source.packed, nodelist::Packed::Nodelist, unpack));
    const nodelist::Outcome& unpacked = update.unpacked.back().outcome;
    if (unpacked.ok()) source.found = unpacked;
    return update;
}

ListUpdate updateNodelist(const std::string& configured, const nodelist::Unpacker& unpack) {
    ListUpdate update = findNodelist(configured, unpack);
    nodelist::ListSource& source = update.source;
    if (source.kind != nodelist::SourceKind::Nodelist || !source.found.ok()) return update;
    std::string& list = source.found.path;
    if (source.named) {
        if (!nodelist::dayNumberOfName(platform::fileNameOf(list))) return update;
        list = newestOfItsName(list);
    }
    std::vector<std::string> triedPacked;
    for (;;) {
        const std::string diff = nodelist::findNewerNodediff(list, diffDirectories(source));
        if (diff.empty()) {
            if (unpackNewerDiff(update, triedPacked, unpack)) continue;
            break;
        }
        // A diff that gave its list already would give it again.
        const bool tried = std::any_of(update.steps.begin(), update.steps.end(),
                                       [&diff](const DiffStep& step) { return step.diff == diff; });
        if (tried) break;
        update.steps.push_back({diff, nodelist::applyNodediffFile(list, diff)});
        const nodelist::Outcome& made = update.steps.back().outcome;
        if (!made.ok()) break;
        list = made.path;
    }
    return update;
}

}  // namespace userlist
