/*
 * Decides which archives are worth unpacking and gets the file out of them. The two digits of a
 * packed extension become the full day number nearest to a known day, and the signed distance from
 * that day ranks the archives: the largest wins for a nodelist, while nodediffs are ordered from
 * the smallest above zero. Unpacking goes through an emptied directory of the run, a check of what
 * came out, and a copy or move to its final place, after which the directory is removed. Names are
 * tested before contents, so files with other names are not opened as archives.
 */
#include "nodelist/packed_list.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>

#include "nodelist/nodelist_format.h"
#include "nodelist/nodelist_source.h"
#include "platform/directory.h"
#include "platform/files.h"
#include "platform/mapped_file.h"
#include "platform/rundir.h"
#include "platform/system_error.h"

namespace nodelist {

namespace {

// A step to a neighbouring year counts 365 days, while day numbers themselves may run to 366.
constexpr int kYearDays = 365;
constexpr int kLastDay = 366;
constexpr std::string_view kDiffPattern = "NODEDIFF.*";
// In the run directory: where an archive is unpacked, and where what could
// not be written beside it is kept for the run.
constexpr std::string_view kUnpacking = "nodelist.unpack";
constexpr std::string_view kKeptForRun = "nodelists";

bool isDigit(char c) { return c >= '0' && c <= '9'; }

bool isLetter(char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); }

std::string_view baseOf(std::string_view name) { return name.substr(0, name.rfind('.')); }

// A directory of that name in the run directory, made when missing (and
// emptied first when `fresh`); empty when it cannot be made.
std::string runSubdirectory(std::string_view name, bool fresh) {
    const std::string& run = platform::runDirectory();
    if (run.empty()) return {};
    const std::string path = platform::joinPath(run, name);
    // Leftovers of an earlier unpacking would otherwise lie beside the file to come. The directory
    // of kept files is asked for without `fresh`, so that files placed there earlier in the run
    // stay.
    if (fresh) platform::removeTree(path);
    if (!platform::isDirectory(path) && !platform::makeDirectory(path)) return {};
    return path;
}

bool isWanted(const std::string& path, Packed kind) {
    const std::string_view name = platform::fileNameOf(path);
    // Either kind needs a three-digit day; a nodediff is then judged by its name alone, a nodelist
    // by its first bytes.
    if (!dayNumberOfName(name)) return false;
    if (kind == Packed::Nodediff) return platform::wildcardMatch(kDiffPattern, name);
    return sniffListFile(path) == ListKind::Nodelist;
}

std::string_view kindWord(Packed kind) {
    return kind == Packed::Nodelist ? "nodelist" : "nodediff";
}

// Beside the archive, or, when nothing can be written there, in the run
// directory; the file unpacked goes either way.
void place(UnpackStep& step, const std::string& unpacked, Packed kind) {
    const std::string name(platform::fileNameOf(unpacked));
    const std::string beside = platform::joinPath(platform::directoryOf(step.archive), name);
    if (platform::fileExists(beside)) {
        if (isWanted(beside, kind)) {
            step.outcome.path = beside;
            return;
        }
    } else if (platform::MappedFile bytes;
               bytes.open(unpacked) && platform::writeNewFile(beside, bytes.bytes())) {
        step.outcome.path = beside;
        return;
    }
    // Reached when the file of that name beside the archive is not the wanted kind, or when the
    // copy failed. The mapping of the unpacked file has gone out of scope by now, so it does not
    // hold the file during the move.
    const std::string kept = runSubdirectory(kKeptForRun, false);
    const std::string path = platform::joinPath(kept, name);
    // An empty `kept` is tested first, since `path` then names no place in the run directory and
    // nothing must be moved to it.
    if (kept.empty() || !platform::moveOver(unpacked, path)) {
        step.outcome = failed("Could not keep " + name + " unpacked", platform::lastErrorText());
        return;
    }
    step.outcome.path = path;
    step.forThisRun = true;
}

// Whether a NODEDIFF of that day lies in one of the directories.
bool diffThere(const std::vector<std::string>& directories, int day) {
    for (const std::string& directory : directories) {
        for (const platform::DirEntry& entry : platform::listDirectory(directory, kDiffPattern)) {
            // A name without a day number gives nullopt, which equals no day.
            if (dayNumberOfName(entry.name) == day) return true;
        }
    }
    return false;
}

}  // namespace

std::optional<int> packedDigitsOfName(std::string_view name) {
    const std::size_t dot = name.rfind('.');
    if (dot == std::string_view::npos || name.size() - dot != 4) return std::nullopt;
    const std::string_view extension = name.substr(dot + 1);
    if (!isLetter(extension[0]) || !isDigit(extension[1]) || !isDigit(extension[2])) {
        return std::nullopt;
    }
    // Z51 gives 5 * 10 + 1 = 51; the digits 00 give 0, which stands for the days 100, 200 and 300.
    return (extension[1] - '0') * 10 + (extension[2] - '0');
}

PackedDay packedDayNear(int digits, int day) {
    // Farther off than a real candidate can be: with both days within 1 to 366 the distance is at
    // most 730, below this 732, so the first candidate replaces it.
    PackedDay nearest{0, kLastDay * 2};
    for (int number = digits; number <= kLastDay; number += 100) {
        if (number < 1) continue;
        for (const int year : {-1, 0, 1}) {
            // For digits 03 seen from day 360, day 3 of the next year gives 3 + 365 - 360 = 8,
            // which beats day 303 at -57.
            const int after = number + year * kYearDays - day;
            // Digits 01 seen from day 51 are as near at day 1 (-50) as at day 101 (+50); the
            // negative one wins, so a tie counts as older.
            const bool nearer =
                std::abs(after) < std::abs(nearest.after) ||
                (std::abs(after) == std::abs(nearest.after) && after < nearest.after);
            if (nearer) nearest = {number, after};
        }
    }
    return nearest;
}

// Only looks and does not create, so that asking leaves no empty directory behind.
std::string keptForRunDirectory() {
    const std::string& run = platform::runDirectory();
    if (run.empty()) return {};
    const std::string path = platform::joinPath(run, kKeptForRun);
    return platform::isDirectory(path) ? path : std::string();
}

std::pair<std::string, std::string> forThisRunNotice(const UnpackStep& step) {
    const std::string name(platform::fileNameOf(step.outcome.path));
    return {
        "Could not write " + name + " beside " + std::string(platform::fileNameOf(step.archive)),
        "Unpacked for this run only - nothing is lost"};
}

UnpackStep unpackBeside(const std::string& archive, Packed kind, const Unpacker& unpack) {
    UnpackStep step{archive, {}, false};
    const std::string archiveName(platform::fileNameOf(archive));
    const std::string unpacking = runSubdirectory(kUnpacking, true);
    if (unpacking.empty()) {
        step.outcome = failed("Unable to create a temporary directory for the list!",
                              archiveName + " is not unpacked");
        return step;
    }
    const Outcome got = unpack(archive, archivePackerOfFile(archive), unpacking);
    if (!got.ok()) {
        step.outcome = got;
    } else if (!isWanted(got.path, kind)) {
        step.outcome = failed(archiveName + " holds no " + std::string(kindWord(kind)),
                              "Nothing is unpacked from it");
    } else {
        // Has to come before the removal below, because the unpacked file lies in the directory
        // that is about to go.
        place(step, got.path, kind);
    }
    platform::removeTree(unpacking);
    return step;
}

std::string newerPackedNodelist(const std::string& directory, std::string_view pattern,
                                std::optional<int> plainDay) {
    std::string newest;
    int newestAfter = 0;
    std::optional<int> reference = plainDay;
    for (const platform::DirEntry& entry : platform::listDirectory(directory, pattern)) {
        const std::optional<int> digits = packedDigitsOfName(entry.name);
        if (entry.isDirectory || !digits || platform::wildcardMatch(kDiffPattern, entry.name)) {
            continue;
        }
        const std::string path = platform::joinPath(directory, entry.name);
        if (archivePackerOfFile(path) < 0) continue;
        // Without a plain list the first archive is the measure of the others.
        if (!reference) reference = packedDayNear(*digits, 1).number;
        const int after = packedDayNear(*digits, *reference).after;
        // The first archive is taken even at a negative distance, so that later ones have
        // something to beat; of equal days the one listed first stays.
        if (newest.empty() || after > newestAfter) {
            newest = path;
            newestAfter = after;
        }
    }
    // With a plain list, an archive of the same day or an older one brings nothing new; without
    // one, a distance of 0 is enough.
    if (plainDay && newestAfter <= 0) return {};
    return newest;
}

std::string unpackedBefore(const std::string& archive) {
    const std::string_view name = platform::fileNameOf(archive);
    const std::optional<int> digits = packedDigitsOfName(name);
    if (!digits) return {};
    char pattern[8];
    std::snprintf(pattern, sizeof pattern, ".?%02d", *digits);
    // NODELIST.Z51 gives the mask NODELIST.?51, which the archive itself matches too;
    // newestNodelist drops it for its letter and chooses among the days 51, 151, 251 and 351.
    return newestNodelist(platform::directoryOf(archive), std::string(baseOf(name)) + pattern);
}

std::vector<std::string> newerPackedNodediffs(const std::vector<std::string>& directories,
                                              int listDay, const std::vector<std::string>& tried) {
    std::vector<std::pair<int, std::string>> found;
    for (const std::string& directory : directories) {
        for (const platform::DirEntry& entry : platform::listDirectory(directory, kDiffPattern)) {
            const std::optional<int> digits = packedDigitsOfName(entry.name);
            if (entry.isDirectory || !digits) continue;
            const std::string path = platform::joinPath(directory, entry.name);
            const PackedDay day = packedDayNear(*digits, listDay);
            // The tests run from cheap to costly: the distance, the paths tried, the directory
            // listings, and last the file's bytes. `tried` is compared as text, so it must hold
            // paths joined in the same way as here.
            if (day.after <= 0 || std::find(tried.begin(), tried.end(), path) != tried.end() ||
                diffThere(directories, day.number) || archivePackerOfFile(path) < 0) {
                continue;
            }
            found.emplace_back(day.after, path);
        }
    }
    // The nearest day comes first, as a nodediff applies to the list just before it; equal days
    // keep the order of the directories.
    std::stable_sort(found.begin(), found.end(),
                     [](const auto& a, const auto& b) { return a.first < b.first; });
    std::vector<std::string> paths;
    for (auto& [after, path] : found) paths.push_back(std::move(path));
    return paths;
}

}  // namespace nodelist
