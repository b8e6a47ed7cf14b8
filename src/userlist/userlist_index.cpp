/*
 * Readies a user list for the name and address lookups. A build clears the lookup state, then
 * follows one of two paths: a nodelist goes to its own loader, while FIDOUSER.LST has its stamp
 * compared with the one in the settings. Equal stamps let the stored records be decoded; otherwise
 * a RunScanner reads the list anew and the records are saved together with the new stamp. Both
 * ways the records end as a table of offsets by letter, and the disabled flag is cleared only once
 * the list or nodelist is ready. Scripts take a shorter route that neither rebuilds nor saves.
 */
#include "userlist/userlist_index.h"

#include <optional>
#include <string_view>

#include "platform/directory.h"
#include "platform/mapped_file.h"
#include "platform/system_error.h"
#include "platform/words.h"
#include "settings/config.h"
#include "settings/settings_file.h"

namespace userlist {

namespace {

constexpr const char* kListName = "fidouser.lst";

bool isUpperLetter(int c) { return c >= 'A' && c <= 'Z'; }

// The low word comes first: 0x1170 followed by 0x0001 gives 0x00011170, or 70000. Both words are
// widened to unsigned before the shift, so a high word of 0x8000 or more gives a negative result,
// which decodeIndexRecords drops.
int32_t int32At(const uint8_t* bytes) {
    return static_cast<int32_t>(static_cast<uint32_t>(platform::wordAt(bytes)) |
                                static_cast<uint32_t>(platform::wordAt(bytes + 2)) << 16);
}

// The list is read where it is mapped, a window at a time.
std::vector<IndexRecord> scanList(const platform::BinaryFile& list) {
    // One scanner serves all windows, because a line may run across the edge of two and offsets
    // must count from the start of the list.
    RunScanner scanner;
    platform::forEachMappedWindow(list, [&scanner](std::string_view window) {
        scanner.feed(reinterpret_cast<const uint8_t*>(window.data()), window.size());
        return true;
    });
    return scanner.records();
}

// Reads the list for its runs and stores them with the list's stamp. The
// runs, or nothing when the list could not be read.
std::optional<std::vector<IndexRecord>> rebuildIndex(const std::string& path, IndexBuild& build,
                                                     const Rebuilding& rebuilding) {
    if (rebuilding) rebuilding(true, nodelist::SourceKind::Userlist);
    platform::BinaryFile list;
    if (!list.open(path, platform::OpenMode::Read)) {
        // The false call is made on failure too, so a notice put up by the true call can be taken
        // down.
        if (rebuilding) rebuilding(false, nodelist::SourceKind::Userlist);
        build.failures.emplace_back("Could not open FIDOUSER.LST", "Wrong path specified?");
        return std::nullopt;
    }
    std::vector<IndexRecord> records = scanList(list);
    list.close();
    if (rebuilding) rebuilding(false, nodelist::SourceKind::Userlist);
    build.rebuilt = true;
    return records;
}

// Stores the runs with the list's stamp; on failure the file keeps the old
// index with the old stamp, and this run uses the new one from memory.
void storeIndex(settings::Settings& settings, const std::vector<IndexRecord>& records,
                uint16_t stamp, IndexBuild& build) {
    uint16_t& stored = settings.config.userlistStamp;
    const uint16_t before = stored;
    // The stamp is part of the settings, so it must be set before the write that carries the
    // records.
    stored = stamp;
    if (settings::writeSettingsWith(settings, encodeIndexRecords(records))) return;
    // With the old stamp back, the next build sees a difference and reads the list again instead
    // of taking the old records for current ones.
    stored = before;
    build.failures.emplace_back("Could not save the user-list index!",
                                platform::lastErrorText());
}

// The nodelist's index, read again only when the list is another or changed.
void loadNodelist(UserList& users, const std::string& path, IndexBuild& build,
                  const Rebuilding& rebuilding) {
    if (users.nodelist && nodelist::indexIsCurrent(*users.nodelist, path)) {
        users.disabled = false;
        return;
    }
    // Dropped before loading: if the load fails, no outdated index remains, and the disabled flag
    // stays as the caller set it.
    users.nodelist.reset();
    if (rebuilding) rebuilding(true, nodelist::SourceKind::Nodelist);
    nodelist::LoadedIndex loaded = nodelist::loadNodelistIndex(path);
    if (rebuilding) rebuilding(false, nodelist::SourceKind::Nodelist);
    if (!loaded.outcome.ok()) {
        build.failures.emplace_back(loaded.outcome.failure, loaded.outcome.remedy);
        return;
    }
    build.rebuilt = true;
    users.nodelist = std::move(loaded);
    users.disabled = false;
}

}  // namespace

// Each record is three words: the letter, then the low and high halves of the start. 'B' at 70000
// becomes 0x0042, 0x1170, 0x0001.
std::vector<uint8_t> encodeIndexRecords(const std::vector<IndexRecord>& records) {
    std::vector<uint8_t> region(records.size() * kRecordBytes);
    for (std::size_t i = 0; i < records.size(); ++i) {
        const std::size_t at = i * kRecordBytes;
        const auto start = static_cast<uint32_t>(records[i].start);
        platform::putWord(region, at, static_cast<uint8_t>(records[i].letter));
        platform::putWord(region, at + 2, static_cast<uint16_t>(start & 0xFFFF));
        platform::putWord(region, at + 4, static_cast<uint16_t>(start >> 16));
    }
    return region;
}

std::vector<IndexRecord> decodeIndexRecords(const std::vector<uint8_t>& region) {
    std::vector<IndexRecord> records;
    for (std::size_t at = 0; at + kRecordBytes <= region.size(); at += kRecordBytes) {
        const uint16_t letter = platform::wordAt(&region[at]);
        const int32_t start = int32At(&region[at + 2]);
        // The whole word is tested before it is narrowed to a char, so 0x0141 is refused rather
        // than read as 'A'. indexTable relies on this, since it subscripts by letter without a
        // check.
        if (!isUpperLetter(letter) || start < 0) continue;
        records.push_back(IndexRecord{static_cast<char>(letter), start});
    }
    return records;
}

IndexTable indexTable(const std::vector<IndexRecord>& records) {
    // Letters without a record stay 0, and searchRange passes over them to find where a run ends:
    // with A at 0 and C at 500, a search for A covers 0 to 500. The end slot is filled in there as
    // well.
    IndexTable table{};
    for (const IndexRecord& record : records) table[record.letter - 'A'] = record.start;
    return table;
}

void RunScanner::feed(const uint8_t* bytes, std::size_t count) {
    const std::string_view block(reinterpret_cast<const char*>(bytes), count);
    splitter_.feed(block, [this](const platform::LinePiece& piece) { note(piece); });
    // The piece the block leaves unfinished has its first byte already: a
    // last line without a line feed keeps its run.
    note(splitter_.unfinished());
}

void RunScanner::note(const platform::LinePiece& piece) {
    // A piece noted while unfinished comes again once complete. Noted at offset 120, it sets
    // unseen_ to 121, so its second coming is skipped.
    if (piece.bytes.empty() || piece.offset < unseen_) return;
    unseen_ = piece.offset + 1;
    const char first = piece.bytes[0];
    // Lines opening with anything but an upper-case letter leave previous_ alone, so they do not
    // split a run.
    if (isUpperLetter(first) && first != previous_) {
        records_.push_back(IndexRecord{first, static_cast<int32_t>(piece.offset)});
        previous_ = first;
    }
}

uint16_t listStamp(const platform::DosStamp& stamp) {
    // The cast drops the carry: 0x5A21 plus 0xB000 is 0x10A21, kept as 0x0A21.
    return static_cast<uint16_t>(stamp.date + stamp.time);
}

std::string userlistFilePath(const std::string& directory) {
    const std::string name = platform::findNameNoCase(directory, kListName);
    return name.empty() ? std::string() : platform::joinPath(directory, name);
}

IndexBuild buildUserlistIndex(settings::Settings& settings, UserList& users,
                              const Rebuilding& rebuilding) {
    return buildListIndex(settings, users,
                          nodelist::resolveListSource(settings.config.userlistPath), rebuilding);
}

IndexBuild buildListIndex(settings::Settings& settings, UserList& users,
                          const nodelist::ListSource& source, const Rebuilding& rebuilding) {
    IndexBuild build;
    users.file.close();
    users.index = IndexTable{};
    // Set first, so that each early return below leaves lookups off. users.nodelist is kept for
    // now because loadNodelist may find it still current.
    users.disabled = true;
    if (!source.found.ok()) {
        users.nodelist.reset();
        build.failures.emplace_back(source.found.failure, source.found.remedy);
        return build;
    }
    if (source.kind == nodelist::SourceKind::Nodelist) {
        loadNodelist(users, source.found.path, build, rebuilding);
        return build;
    }
    // matchListNames prefers a nodelist whenever one is set, so an earlier one must go before the
    // file is used.
    users.nodelist.reset();
    const std::string& path = source.found.path;
    platform::DosStamp dosStamp;
    if (platform::isDirectory(path) || !platform::fileDosStamp(path, dosStamp)) {
        build.failures.emplace_back("Wrong path to FIDOUSER.LST specified!",
                                    "Automatic name lookup disabled!");
        return build;
    }
    // The stamp is taken before the list is read. If the list changes meanwhile, the older stamp
    // is the one saved, and the next build compares against that.
    const uint16_t stamp = listStamp(dosStamp);
    std::optional<std::vector<IndexRecord>> records;
    if (stamp != settings.config.userlistStamp) {
        records = rebuildIndex(path, build, rebuilding);
        if (!records) return build;
        storeIndex(settings, *records, stamp, build);
    } else if (stamp != 0) {
        // A stamp of 0 is the cleared one: without an index every search
        // reads the whole list, which still finds every name.
        records = decodeIndexRecords(settings.indexRegion);
    }
    if (!users.file.open(path, platform::OpenMode::Read)) return build;
    users.disabled = false;
    if (records) users.index = indexTable(*records);
    return build;
}

bool openForLookups(const settings::Settings& settings, UserList& users,
                    const nodelist::ListSource& source) {
    users.disabled = true;
    if (!source.found.ok()) return false;
    if (source.kind == nodelist::SourceKind::Nodelist) {
        IndexBuild unused;  // a script tells the operator nothing of a load
        loadNodelist(users, source.found.path, unused, {});
        return !users.disabled;
    }
    const std::string& path = source.found.path;
    platform::DosStamp stamp;
    if (!platform::fileDosStamp(path, stamp) ||
        !users.file.open(path, platform::OpenMode::Read)) {
        return false;
    }
    const uint16_t stored = settings.config.userlistStamp;
    // A stored 0 means no index, so it is not accepted even when the list's own stamp adds up to
    // 0.
    if (stored != 0 && stored == listStamp(stamp)) {
        users.index = indexTable(decodeIndexRecords(settings.indexRegion));
    }
    users.disabled = false;
    return true;
}

}  // namespace userlist
