// The nodelist work as whole processes, to be timed beside the standard
// tools (bench/goals/nodelist.sh):
//   nodelist_driver --generate DIR SCALE   NODELIST.358 and NODEDIFF.365 in DIR
//   nodelist_driver --index LIST           builds the index of LIST
//   nodelist_driver --apply LIST DIFF      writes the new list beside LIST
// Exit code 0 when the work succeeded.
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

#include "../nodelist_generator.h"
#include "nodelist/nodelist_diff.h"
#include "nodelist/nodelist_index.h"
#include "platform/files.h"

namespace {

bool writeBytes(const std::string& path, const std::string& text) {
    return platform::replaceFile(path, std::vector<uint8_t>(text.begin(), text.end()));
}

}  // namespace

int main(int argc, char** argv) {
    const std::vector<std::string_view> args(argv + 1, argv + argc);
    if (args.size() == 3 && args[0] == "--generate") {
        const nodelist_bench::GeneratedLists lists =
            nodelist_bench::generateLists(std::atoi(std::string(args[2]).c_str()));
        const std::string dir(args[1]);
        const bool ok = writeBytes(dir + "/NODELIST.358", lists.oldList) &&
                        writeBytes(dir + "/NODEDIFF.365", lists.diff);
        std::printf("%zu nodes\n", lists.sysops.size());
        return ok ? 0 : 1;
    }
    if (args.size() == 2 && args[0] == "--index") {
        const nodelist::LoadedIndex loaded = nodelist::loadNodelistIndex(std::string(args[1]));
        return loaded.outcome.ok() && loaded.index.size() > 0 ? 0 : 1;
    }
    if (args.size() == 3 && args[0] == "--apply") {
        const nodelist::Outcome outcome =
            nodelist::applyNodediffFile(std::string(args[1]), std::string(args[2]));
        if (!outcome.ok()) std::fprintf(stderr, "%s\n%s\n", outcome.failure.c_str(), outcome.remedy.c_str());
        return outcome.ok() ? 0 : 1;
    }
    std::fprintf(stderr, "usage: nodelist_driver --generate DIR SCALE | --index LIST | --apply LIST DIFF\n");
    return 2;
}
