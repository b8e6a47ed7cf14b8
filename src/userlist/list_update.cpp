#include "userlist/list_update.h"

#include <algorithm>

#include "nodelist/nodelist_diff.h"

namespace userlist {

ListUpdate updateNodelist(const std::string& configured) {
    ListUpdate update{nodelist::resolveListSource(configured), {}};
    nodelist::ListSource& source = update.source;
    // The path names the list itself only when it found that very file.
    if (source.kind != nodelist::SourceKind::Nodelist || !source.found.ok() ||
        source.found.path == configured) {
        return update;
    }
    for (;;) {
        const std::string diff = nodelist::findNewerNodediff(source.found.path);
        // A diff that gave its list already would give it again.
        const bool tried = std::any_of(update.steps.begin(), update.steps.end(),
                                       [&diff](const DiffStep& step) { return step.diff == diff; });
        if (diff.empty() || tried) break;
        update.steps.push_back({diff, nodelist::applyNodediffFile(source.found.path, diff)});
        const nodelist::Outcome& made = update.steps.back().outcome;
        if (!made.ok()) break;
        source.found.path = made.path;
    }
    return update;
}

}  // namespace userlist
