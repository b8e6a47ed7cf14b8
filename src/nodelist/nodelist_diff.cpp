#include "nodelist/nodelist_diff.h"

#include <algorithm>
#include <cstdio>
#include <vector>

#include "nodelist/nodelist_format.h"
#include "nodelist/nodelist_source.h"
#include "platform/directory.h"
#include "platform/files.h"
#include "platform/mapped_file.h"
#include "platform/text.h"

namespace nodelist {

namespace {

constexpr std::size_t kFirstLineBytes = 512;
constexpr std::string_view kKeep = "The nodelist is left as it was";

std::string_view beforeEndOfFile(std::string_view bytes) {
    return bytes.substr(0, bytes.find(kEndOfFile));
}

// Reads a list line by line, each line with its line end, up to its
// end-of-file byte, which is found on the way: no byte is looked at twice.
class LineCursor {
public:
    explicit LineCursor(std::string_view list) : list_(list), end_(list.size()) {}

    // The next line, or nothing at the end.
    std::optional<std::string_view> next() {
        std::string_view line;
        if (!skip(1, line)) return std::nullopt;
        return line;
    }
    // Moves over `count` lines, the bytes moved over to `taken`; false when
    // fewer are left.
    bool skip(long count, std::string_view& taken) {
        const std::optional<std::size_t> after =
            afterListLines(list_, end_, at_, static_cast<std::size_t>(count));
        if (!after) return false;
        taken = list_.substr(at_, *after - at_);
        at_ = *after;
        return true;
    }

private:
    std::string_view list_;
    std::size_t end_;
    std::size_t at_ = 0;
};

struct Command {
    char kind = 0;
    long count = 0;
};

std::optional<Command> commandOf(std::string_view line) {
    const std::string text = platform::trimmed(line);
    if (text.size() < 2 || text.size() > 10) return std::nullopt;
    const char kind = text[0];
    if (kind != 'A' && kind != 'C' && kind != 'D') return std::nullopt;
    for (std::size_t i = 1; i < text.size(); ++i) {
        if (text[i] < '0' || text[i] > '9') return std::nullopt;
    }
    return Command{kind, platform::leadingNumber(std::string_view(text).substr(1))};
}

// The new list as it is made: the runs of lines it takes from the old list
// and the diff (views into them, runs that follow each other in one of them
// kept as one), its first line, and the CRC of what follows that line, taken
// while each run's bytes are still in the cache from counting its lines.
class NewList {
public:
    void add(std::string_view lines) {
        if (lines.empty()) return;
        if (!pieces_.empty() && pieces_.back().data() + pieces_.back().size() == lines.data()) {
            pieces_.back() = std::string_view(pieces_.back().data(), pieces_.back().size() + lines.size());
        } else {
            pieces_.push_back(lines);
        }
        if (!headed_) {
            const std::size_t end = lines.find('\n');
            header_.append(lines.substr(0, end));
            if (end == std::string_view::npos) return;
            headed_ = true;
            lines.remove_prefix(end + 1);
        }
        crc_ = crc16(lines, crc_);
    }

    // The first line, without its line end.
    std::string_view header() const { return firstLineOf(header_); }
    // Whether the CRC of everything after the first line is the one it states.
    bool crcMatches() const {
        const std::optional<uint16_t> stated = statedCrc(header());
        return headed_ && stated && *stated == crc_;
    }
    // The pieces, the end-of-file byte added as the last one.
    std::vector<std::string_view> ended() && {
        pieces_.push_back(std::string_view(&kEndOfFile, 1));
        return std::move(pieces_);
    }

private:
    std::vector<std::string_view> pieces_;
    std::string header_;
    bool headed_ = false;
    uint16_t crc_ = 0;
};

// Runs the commands of the diff (its first line already read) over the old list.
bool runCommands(LineCursor& diff, LineCursor& old, NewList& out) {
    while (const std::optional<std::string_view> line = diff.next()) {
        const std::optional<Command> command = commandOf(*line);
        if (!command) return false;
        std::string_view lines;
        LineCursor& source = command->kind == 'A' ? diff : old;
        if (!source.skip(command->count, lines)) return false;
        if (command->kind != 'D') out.add(lines);
    }
    return true;
}

// The new list as the runs of lines of the old list and the diff it is made
// of (views into both), the end-of-file byte last, and its first line; no
// pieces with a fault.
struct ListPieces {
    std::vector<std::string_view> pieces;
    std::string header;
    DiffFault fault = DiffFault::None;
};

ListPieces newListPieces(std::string_view oldList, std::string_view diff) {
    LineCursor diffLines(diff);
    const std::optional<std::string_view> header = diffLines.next();
    const std::optional<std::string_view> oldHeader = LineCursor(oldList).next();
    if (!header || firstLineOf(*header) != firstLineOf(oldHeader.value_or(""))) return {.fault = DiffFault::OtherList};
    LineCursor oldLines(oldList);
    NewList made;
    if (!runCommands(diffLines, oldLines, made)) return {.fault = DiffFault::Damaged};
    if (!made.crcMatches()) return {.fault = DiffFault::BadCrc};
    std::string firstLine(made.header());
    return {.pieces = std::move(made).ended(), .header = std::move(firstLine)};
}

std::string_view directoryOf(std::string_view path) {
    const std::size_t slash = path.rfind('/');
    return slash == std::string_view::npos ? std::string_view() : path.substr(0, slash + 1);
}

// The first line of a file, without its line end; empty when unreadable.
std::string firstLineOfFile(const std::string& path) {
    platform::BinaryFile file;
    std::string line;
    if (!file.open(path, platform::OpenMode::Read) || !file.readPiece(line, kFirstLineBytes)) {
        return {};
    }
    return std::string(firstLineOf(line));
}

// The name of the new list: the old list's name with the day as extension.
std::string newListPath(std::string_view listPath, int day) {
    const std::string_view name = platform::fileNameOf(listPath);
    char extension[8];
    std::snprintf(extension, sizeof extension, ".%03d", day);
    return std::string(directoryOf(listPath)) + std::string(name.substr(0, name.rfind('.'))) +
           extension;
}

Outcome refusal(DiffFault fault, const std::string& diffName, const std::string& listName) {
    switch (fault) {
        case DiffFault::OtherList:
            return failed(diffName + " does not fit " + listName, std::string(kKeep));
        case DiffFault::Damaged:
            return failed(diffName + " is damaged", std::string(kKeep));
        default:
            return failed(diffName + " gives a bad CRC", std::string(kKeep));
    }
}

}  // namespace

std::string_view firstLineOf(std::string_view list) {
    std::string_view line = list.substr(0, list.find('\n'));
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    return line;
}

std::optional<uint16_t> statedCrc(std::string_view firstLine) {
    const std::string text = platform::trimmed(firstLine);
    const std::size_t digits = text.find_last_not_of("0123456789");
    const std::size_t start = digits == std::string::npos ? 0 : digits + 1;
    if (start == text.size() || text.size() - start > 5) return std::nullopt;
    const long value = platform::leadingNumber(std::string_view(text).substr(start));
    if (value > 0xFFFF) return std::nullopt;
    return static_cast<uint16_t>(value);
}

std::optional<int> dayNumberOfHeader(std::string_view firstLine) {
    constexpr std::string_view kDay = "day number";
    const std::size_t at = platform::findNoCase(firstLine, kDay);
    if (at == std::string_view::npos) return std::nullopt;
    const std::string_view rest = firstLine.substr(at + kDay.size());
    const long day = platform::leadingNumber(rest);
    if (day < 1 || day > 366) return std::nullopt;
    return static_cast<int>(day);
}

bool crcMatches(std::string_view list) {
    NewList whole;
    whole.add(beforeEndOfFile(list));
    return whole.crcMatches();
}

AppliedDiff applyNodediff(std::string_view oldList, std::string_view diff) {
    const ListPieces made = newListPieces(oldList, diff);
    if (made.fault != DiffFault::None) return {{}, made.fault};
    std::size_t length = 0;
    for (const std::string_view piece : made.pieces) length += piece.size();
    AppliedDiff applied;
    applied.list.reserve(length);
    for (const std::string_view piece : made.pieces) applied.list.insert(applied.list.end(), piece.begin(), piece.end());
    return applied;
}

Outcome applyNodediffFile(const std::string& listPath, const std::string& diffPath) {
    const std::string diffName(platform::fileNameOf(diffPath));
    const std::string listName(platform::fileNameOf(listPath));
    platform::MappedFile diffBytes;
    platform::MappedFile listBytes;
    if (!diffBytes.open(diffPath)) {
        return failed("Could not read " + diffName, std::string(kKeep));
    }
    if (!listBytes.open(listPath)) {
        return failed("Could not read " + listName, "Check the path of the nodelist");
    }
    // Written from the runs of lines of both files, never copied together.
    const ListPieces made = newListPieces(listBytes.bytes(), diffBytes.bytes());
    if (made.fault != DiffFault::None) return refusal(made.fault, diffName, listName);

    const std::optional<int> named = dayNumberOfName(diffName);
    const std::optional<int> stated = dayNumberOfHeader(made.header);
    if ((named && stated && *named != *stated) || (!named && !stated)) {
        return failed(diffName + " names no fitting day", std::string(kKeep));
    }
    const std::string target = newListPath(listPath, named ? *named : *stated);
    if (platform::fileExists(target)) {
        return failed(std::string(platform::fileNameOf(target)) + " is there already", std::string(kKeep));
    }
    if (!platform::writeNewFile(target, made.pieces)) {
        return failed("Could not write " + std::string(platform::fileNameOf(target)),
                      "Check the disk; the nodelist is left as it was");
    }
    return Outcome{.path = target};
}

std::string findNewerNodediff(const std::string& listPath, const std::vector<std::string>& alsoIn) {
    const std::string header = firstLineOfFile(listPath);
    if (header.empty()) return {};
    std::vector<std::string> directories{std::string(directoryOf(listPath))};
    directories.insert(directories.end(), alsoIn.begin(), alsoIn.end());
    for (const std::string& directory : directories) {
        for (const platform::DirEntry& entry : platform::listDirectory(directory, "NODEDIFF.*")) {
            if (entry.isDirectory || !dayNumberOfName(entry.name)) continue;
            const std::string path = platform::joinPath(directory, entry.name);
            if (firstLineOfFile(path) == header) return path;
        }
    }
    return {};
}

}  // namespace nodelist
