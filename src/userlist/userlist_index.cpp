#include "userlist/userlist_index.h"

#include <string_view>

#include "platform/directory.h"
#include "platform/words.h"
#include "settings/config.h"
#include "settings/settings_file.h"
#include "ui/boxes.h"
#include "ui/screen.h"
#include "ui/window.h"

namespace userlist {

namespace {

constexpr const char* kListName = "fidouser.lst";
constexpr std::size_t kBlockBytes = 1 << 16;

IndexTable theIndex{};
platform::BinaryFile theList;
bool theLookupDisabled = false;

bool isUpperLetter(int c) { return c >= 'A' && c <= 'Z'; }

int32_t int32At(const uint8_t* bytes) {
    return static_cast<int32_t>(static_cast<uint32_t>(platform::wordAt(bytes)) |
                                static_cast<uint32_t>(platform::wordAt(bytes + 2)) << 16);
}

std::vector<IndexRecord> scanList(platform::BinaryFile& list) {
    RunScanner scanner;
    std::vector<uint8_t> block(kBlockBytes);
    for (;;) {
        const std::size_t got = list.read(block.data(), block.size());
        scanner.feed(block.data(), got);
        ui::presentThrottled();
        if (got < block.size()) break;
    }
    return scanner.records();
}

// Reads the list for its runs and stores them with the list's stamp. False
// when nothing could be stored; lookupDisabled is set when the list could
// not be read.
bool rebuildIndex(const std::string& path, uint16_t stamp) {
    const ui::WindowId notice = ui::openWindow(8, 15, 10, 62,
                                               ui::WindowFrame{.style = ui::FrameStyle::Double,
                                                               .frameAttr = ui::kAttrIndexNotice,
                                                               .textAttr = ui::kAttrIndexNotice,
                                                               .shadow = true});
    ui::printAt(0, 1, ui::kAttrIndexNotice, "Please wait, generating Index to Userlist");
    ui::present();
    platform::BinaryFile list;
    if (!list.open(path, platform::OpenMode::Read)) {
        ui::errorBox("Could not open FIDOUSER.LST", "Wrong path specified?");
        ui::closeWindow(notice);
        theLookupDisabled = true;
        return false;
    }
    const std::vector<IndexRecord> records = scanList(list);
    list.close();
    ui::closeWindow(notice);

    uint16_t& stored = settings::config().userlistStamp;
    const uint16_t before = stored;
    stored = stamp;
    if (settings::writeSettingsWith(encodeIndexRecords(records))) return true;
    // The file still holds the old index with the old stamp.
    stored = before;
    return false;
}

}  // namespace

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
        if (!isUpperLetter(letter) || start < 0) continue;
        records.push_back(IndexRecord{static_cast<char>(letter), start});
    }
    return records;
}

IndexTable indexTable(const std::vector<IndexRecord>& records) {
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
    if (piece.bytes.empty() || piece.offset < unseen_) return;
    unseen_ = piece.offset + 1;
    const char first = piece.bytes[0];
    if (isUpperLetter(first) && first != previous_) {
        records_.push_back(IndexRecord{first, static_cast<int32_t>(piece.offset)});
        previous_ = first;
    }
}

uint16_t listStamp(const platform::DosStamp& stamp) {
    return static_cast<uint16_t>(stamp.date + stamp.time);
}

std::string userlistFilePath() {
    const std::string& directory = settings::config().userlistPath;
    const std::string name = platform::findNameNoCase(directory, kListName);
    return name.empty() ? std::string() : platform::joinPath(directory, name);
}

void buildUserlistIndex() {
    theList.close();
    const std::string path = userlistFilePath();
    platform::DosStamp dosStamp;
    if (path.empty() || platform::isDirectory(path) || !platform::fileDosStamp(path, dosStamp)) {
        ui::errorBox("Wrong path to FIDOUSER.LST specified!", "Automatic name lookup disabled!");
        theLookupDisabled = true;
        return;
    }
    theLookupDisabled = false;
    const uint16_t stamp = listStamp(dosStamp);
    bool stored = true;
    if (stamp != settings::config().userlistStamp) stored = rebuildIndex(path, stamp);
    if (theLookupDisabled) return;
    if (!theList.open(path, platform::OpenMode::Read)) {
        theLookupDisabled = true;
        return;
    }
    // Without a stored index of this list every search reads the whole
    // list, which still finds every name. A stamp of 0 is the cleared one.
    theIndex = IndexTable{};
    if (stored && settings::config().userlistStamp != 0) {
        theIndex = indexTable(decodeIndexRecords(settings::readIndexRegion()));
    }
}

const IndexTable& userlistIndex() { return theIndex; }
platform::BinaryFile& userlistFile() { return theList; }
bool lookupDisabled() { return theLookupDisabled; }

void resetUserlistIndex() {
    theList.close();
    theIndex = IndexTable{};
    theLookupDisabled = false;
}

}  // namespace userlist
