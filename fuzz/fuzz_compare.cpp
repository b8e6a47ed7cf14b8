// The whole comparison on the headless screen: the report holds, in the new
// list's order, the pieces of the new list that are file entries (never the
// rest of a long line) and whose base name no entry of the old list has,
// trimmed and ended by CR LF. The first byte says where the input splits
// into the new and the old list.
#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "ui/kit_state.h"
#include "compare/filelist_sort.h"
#include "compare/new_files.h"
#include "fido/line_terms.h"
#include "platform/directory.h"
#include "platform/files.h"
#include "platform/piece_splitter.h"
#include "platform/rundir.h"
#include "platform/text.h"
#include "ui/headless_backend.h"

namespace {

template <typename OnEntry>
void forEachEntry(std::string_view list, OnEntry&& onEntry) {
    platform::PieceSplitter splitter(119);
    const auto onPiece = [&](const platform::LinePiece& piece) {
        if (!piece.continuesLine && fido::isFileEntry(piece.bytes)) onEntry(piece.bytes);
    };
    splitter.feed(list, onPiece);
    splitter.finish(onPiece);
}

ui::HeadlessBackend keys;

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
    if (size < 1) return 0;
    const std::string_view input(reinterpret_cast<const char*>(data + 1), size - 1);
    const std::size_t split = std::min<std::size_t>(data[0] * input.size() / 255, input.size());
    const std::string_view newList = input.substr(0, split);
    const std::string_view oldList = input.substr(split);

    std::set<std::string, std::less<>> oldNames;
    forEachEntry(oldList, [&](std::string_view piece) { oldNames.emplace(fido::baseName(piece)); });
    std::string expected;
    forEachEntry(newList, [&](std::string_view piece) {
        if (oldNames.count(fido::baseName(piece)) == 0) expected += platform::trimmed(piece) + "\r\n";
    });

    ui::resetKit(keys);
    const std::string& run = platform::runDirectory();
    if (run.empty() || !platform::changeDirectory(run)) std::abort();
    const std::string newPath = platform::joinPath(run, "new.lst");
    const std::string oldPath = platform::joinPath(run, "old.lst");
    platform::replaceFile(newPath, std::vector<uint8_t>(newList.begin(), newList.end()));
    platform::replaceFile(oldPath, std::vector<uint8_t>(oldList.begin(), oldList.end()));
    const compare::FailureSink never = [](std::string_view, std::string_view) { std::abort(); };
    std::optional<compare::SortedOldList> lists =
        compare::sortOldFilelist(newPath, oldPath, never);
    if (!lists) std::abort();
    keys.pushKeys({'x', 'x'});
    const std::optional<int64_t> found = compare::reportNewFiles(*lists, never);
    if (!found) std::abort();
    std::vector<uint8_t> report;
    if (*found > 0 && !platform::readFile("differ.txt", report)) std::abort();
    platform::removeFile("differ.txt");
    if (std::string(report.begin(), report.end()) != expected) std::abort();
    return 0;
}
