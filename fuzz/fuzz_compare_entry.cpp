// The comparison's entry parser and its sort of work records: any bytes. An
// entry's name column lies in the piece; the sort keeps the names of the
// file entries among the records given, and nothing else.
#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

#include "compare/filelist_sort.h"
#include "platform/text.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    if (const auto column = compare::entryNameColumn(bytes)) {
        if (column->data() < bytes.data() ||
            column->data() + column->size() > bytes.data() + size) {
            std::abort();
        }
    }
    // The sorted list holds the names of the file entries among the records
    // given, each once, one to a line ended by CR LF.
    constexpr std::size_t kRecord = 15;
    const compare::SortedNames sorted = compare::sortNameColumns(bytes);
    std::vector<std::string> given, kept;
    for (std::size_t at = 0; at + kRecord <= size; at += kRecord) {
        const std::string_view record = bytes.substr(at, 13);
        // Work records come from line pieces: a line feed never lies inside.
        if (record.find('\n') != std::string_view::npos) return 0;
        if (const auto column = compare::entryNameColumn(record)) {
            given.push_back(platform::trimmed(*column));
        }
    }
    std::string_view lines = sorted.lines;
    while (!lines.empty()) {
        const std::size_t end = lines.find("\r\n");
        if (end == std::string_view::npos) std::abort();
        kept.emplace_back(lines.substr(0, end));
        lines.remove_prefix(end + 2);
    }
    std::sort(given.begin(), given.end());
    std::sort(kept.begin(), kept.end());
    if (given != kept) std::abort();
    return 0;
}
