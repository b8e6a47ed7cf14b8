// The catchword search of the user list: for a list sorted by its bytes with
// the ASCII letters or all CP437 letters folded to upper or lower case (the
// first byte chooses), the lines found equal a linear read of the run of the
// catchword's initial letter that the index gives. The first line of the
// input is the catchword, the others the list.
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/files.h"
#include "platform/piece_splitter.h"
#include "platform/text.h"
#include "userlist/name_lookup.h"
#include "userlist/userlist_index.h"

namespace {

unsigned char keyOf(char c, int order) {
    const bool ascii = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
    if (order < 2 && !ascii) return static_cast<unsigned char>(c);
    return static_cast<unsigned char>(order % 2 == 0 ? platform::upperCase(c)
                                                     : platform::foldCase(c));
}

// The run of the catchword's initial letter, as the index table describes it.
std::pair<int64_t, int64_t> runOf(const userlist::IndexTable& index, char initial, int64_t length) {
    const char letter = platform::upperCase(initial);
    if (letter < 'A' || letter > 'Z' || (initial & 0x80)) return {0, length};
    int64_t end = length;
    for (int slot = letter - 'A' + 1; slot < userlist::kEndSlot; ++slot) {
        if (index[slot] != 0) {
            end = index[slot];
            break;
        }
    }
    return {std::min<int64_t>(index[letter - 'A'], length), std::min(end, length)};
}

// The list's lines as the lookup reads them, to be sorted each into its
// place. A list line (a name in 40 columns, the address after it) never
// fills a piece; the rest of a longer line is read as a line of its own, so
// it is these lines the list's order is kept for. Sorting whole text lines
// instead would leave such a rest out of order, where only reading all of
// the run could find it. A line without a line feed can only end the file:
// anywhere else it would run into the next line, so it gets one.
std::vector<std::string> linesAsRead(std::string_view text) {
    std::vector<std::string> lines;
    while (!text.empty()) {
        const std::size_t end =
            std::min({text.find('\n'), text.size() - 1, userlist::kPieceBytes - 1});
        std::string line(text.substr(0, end + 1));
        if (line.back() != '\n' && line.size() < userlist::kPieceBytes) line += '\n';
        lines.push_back(std::move(line));
        text.remove_prefix(end + 1);
    }
    return lines;
}

userlist::NameMatches linearRead(std::string_view list, std::pair<int64_t, int64_t> run,
                                 std::string_view catchword) {
    userlist::NameMatches found;
    platform::PieceSplitter splitter(userlist::kPieceBytes);
    bool first = true;
    const auto onPiece = [&](const platform::LinePiece& piece) {
        if (piece.offset < run.first) return true;
        if (!first && piece.offset >= run.second) return false;
        first = false;
        if (piece.bytes.size() >= catchword.size() &&
            platform::equalsNoCase(piece.bytes.substr(0, catchword.size()), catchword)) {
            if (found.lines.size() == userlist::kMaxMatches) {
                found.tooMany = true;
                return false;
            }
            std::string line = platform::trimmed(piece.bytes);
            line.resize(std::min(line.size(), userlist::kMatchChars));
            found.lines.push_back(line);
        }
        return true;
    };
    if (splitter.feed(list, onPiece)) splitter.finish(onPiece);
    return found;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
    if (size < 2) return 0;
    const int order = data[0] % 4;
    std::string_view rest(reinterpret_cast<const char*>(data + 1), size - 1);
    const std::string catchword = platform::trimmed(rest.substr(0, rest.find('\n')));
    if (catchword.empty() || rest.find('\n') == std::string_view::npos) return 0;
    rest.remove_prefix(rest.find('\n') + 1);
    std::vector<std::string> lines = linesAsRead(rest);
    std::stable_sort(lines.begin(), lines.end(), [order](const std::string& a, const std::string& b) {
        return std::lexicographical_compare(
            a.begin(), a.end(), b.begin(), b.end(),
            [order](char x, char y) { return keyOf(x, order) < keyOf(y, order); });
    });
    std::string list;
    for (const std::string& line : lines) list += line;

    userlist::RunScanner scanner;
    scanner.feed(reinterpret_cast<const uint8_t*>(list.data()), list.size());
    const userlist::IndexTable index = userlist::indexTable(scanner.records());
    const std::string path = "/tmp/fuzz_name_search." + std::to_string(getpid());
    if (!platform::replaceFile(path, std::vector<uint8_t>(list.begin(), list.end()))) return 0;
    platform::BinaryFile file;
    if (!file.open(path, platform::OpenMode::Read)) std::abort();
    const userlist::NameMatches found = userlist::matchNames(file, index, catchword);
    file.close();
    platform::removeFile(path);
    const userlist::NameMatches expected =
        linearRead(list, runOf(index, catchword[0], static_cast<int64_t>(list.size())), catchword);
    if (found.lines != expected.lines || found.tooMany != expected.tooMany) std::abort();
    return 0;
}
