// The index of FIDOUSER.LST: where the run of names of each initial letter
// begins. It is stored in the settings file after its 1500 bytes of settings
// as 6-byte records, and rebuilt only when the list's stamp (its DOS date
// plus time) changes. The build also opens the list for the lookups of the
// rest of the run. When the user-list path names a nodelist instead, the
// build reads the nodelist's index into memory for the lookups.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "nodelist/nodelist_index.h"
#include "nodelist/nodelist_source.h"
#include "platform/files.h"
#include "platform/piece_splitter.h"
#include "settings/settings_file.h"

namespace userlist {

// The list is read in line pieces of at most this many bytes; a longer
// line's rest counts as a line of its own.
constexpr std::size_t kPieceBytes = 119;
constexpr std::size_t kRecordBytes = 6;  // letter word, 32-bit start offset
constexpr int kLetterSlots = 26;
constexpr int kEndSlot = kLetterSlots;  // after 'Z': the length of the list

// One run of lines beginning with the same upper-case letter.
struct IndexRecord {
    char letter = 'A';  // 'A' to 'Z'
    int32_t start = 0;  // offset of the run's first line in the list
    bool operator==(const IndexRecord&) const = default;
};

// One offset per letter 'A' to 'Z' (0: no record, or the run opening the
// file) and the end slot.
using IndexTable = std::array<int32_t, kLetterSlots + 1>;

std::vector<uint8_t> encodeIndexRecords(const std::vector<IndexRecord>& records);
// The complete records of the region; a record cut short at the end, a
// letter word outside 'A' to 'Z' or a negative start is left out.
std::vector<IndexRecord> decodeIndexRecords(const std::vector<uint8_t>& region);
// A later record for a letter replaces an earlier one.
IndexTable indexTable(const std::vector<IndexRecord>& records);

// Finds the runs in a list fed block by block, reading it in line pieces
// as the lookups do: a piece whose first byte is an upper-case letter other
// than the previous one starts a record.
class RunScanner {
public:
    void feed(const uint8_t* bytes, std::size_t count);
    const std::vector<IndexRecord>& records() const { return records_; }

private:
    // Looks at a piece's first byte, once for each piece.
    void note(const platform::LinePiece& piece);

    platform::PieceSplitter splitter_{kPieceBytes};
    std::vector<IndexRecord> records_;
    int64_t unseen_ = 0;  // list offset after the start of the last piece looked at
    char previous_ = ' ';
};

// The stamp of the list: its DOS date and time words added, modulo 65536.
uint16_t listStamp(const platform::DosStamp& stamp);

// The user list of a directory, "fidouser.lst" in any case of its name;
// empty when there is none.
std::string userlistFilePath(const std::string& directory);

// The open user list of a run and the index that fits it, or the nodelist
// the user-list path names, indexed.
struct UserList {
    IndexTable index{};
    platform::BinaryFile file;
    std::optional<nodelist::LoadedIndex> nodelist;  // set: the lookups use it, not `file`
    bool disabled = false;  // could not be opened: the target entry makes no lookups

    // Whether the lookups can be made: a path is set and the list is open.
    bool usable(const settings::Config& config) const {
        return !config.userlistPath.empty() && !disabled;
    }
};

// What the index build came to: the error boxes to show, in order (the
// lookups may still work after a failed save: the index is then kept in
// memory only).
struct IndexBuild {
    bool rebuilt = false;
    std::vector<std::pair<std::string, std::string>> failures;
};

// Told true before a rebuild reads the list and false after, for a notice
// on the screen; with the kind of list read.
using Rebuilding = std::function<void(bool started, nodelist::SourceKind kind)>;

// Checks the stored index against the list, rebuilds it when the list's
// stamp differs from the one in the settings (saving it with the settings),
// and loads it. Afterwards either users.disabled is set, or users.file is
// open and users.index holds the index. The list is the one the user-list
// path names (nodelist::resolveListSource): for a nodelist, users.nodelist
// holds its index instead (read again only when the list changed) and the
// settings are left alone.
IndexBuild buildUserlistIndex(settings::Settings& settings, UserList& users,
                              const Rebuilding& rebuilding = {});
// The same for a list already found, such as a nodelist just brought up to
// date.
IndexBuild buildListIndex(settings::Settings& settings, UserList& users,
                          const nodelist::ListSource& source, const Rebuilding& rebuilding = {});

// The list found for the settings' path (userlist::findNodelist), opened
// for lookups as a script needs it: nothing is rebuilt or saved. A
// FIDOUSER.LST gets the stored index while it fits the list, else none
// (every search then reads the whole list); a nodelist gets its index.
// False, and users.disabled set, when there is no list to open.
bool openForLookups(const settings::Settings& settings, UserList& users,
                    const nodelist::ListSource& source);

}  // namespace userlist
