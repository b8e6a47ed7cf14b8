#include "settings/settings_file.h"

#include <algorithm>
#include <utility>

#include "platform/directory.h"
#include "platform/files.h"
#include "platform/system_error.h"
#include "platform/text.h"
#include "platform/words.h"

namespace settings {

namespace {

// Where the fields lie; a text is its characters and one line feed.
constexpr std::size_t kNameOffset = 0;
constexpr std::size_t kAddressOffset = 36;
constexpr std::size_t kNetmailOffset = 60;
constexpr std::size_t kSystemOffset = 150;
constexpr std::size_t kBaudOffset = 240;
constexpr std::size_t kRescanByteOffset = 244;
constexpr std::size_t kThanksByteOffset = 245;
constexpr std::size_t kUserlistOffset = 250;
constexpr std::size_t kReservedOffset = 355;
constexpr std::size_t kFilelistOffset = 368;
constexpr std::size_t kPackerOffset = 976;
// The mailer type line, two swap bytes and the swap path line share these
// bytes before the rescan-command line.
constexpr std::size_t kMailerBlockSize = kRescanCommandOffset - kMailerBlockOffset;
constexpr std::size_t kMailerTypeRoom = kMailerBlockSize - 4;

constexpr uint8_t kLineFeed = 0x0A;

// Writes the text, cut to its capacity, and a line feed; returns the offset
// after it.
// What of a text its field holds: a text cut to the field ends as the
// reader will see it, without the blanks the cut left at its end.
std::string storedText(std::string_view text, std::size_t capacity) {
    return text.size() > capacity ? platform::trimmed(text.substr(0, capacity)) : std::string(text);
}

std::size_t putLine(std::vector<uint8_t>& out, std::size_t pos, std::string_view whole,
                    std::size_t capacity) {
    const std::string text = storedText(whole, capacity);
    std::copy(text.begin(), text.end(), out.begin() + pos);
    pos += text.size();
    out[pos] = kLineFeed;
    return pos + 1;
}

// Reads the fields in the order they were written, each as far as the bytes
// reach. A field starting past the end gives nothing, so the caller keeps
// its value.
class FieldReader {
public:
    FieldReader(const std::vector<uint8_t>& bytes, std::size_t pos) : bytes_(bytes), pos_(pos) {}

    // A line of at most capacity + 1 bytes (its line feed), as the file's
    // writer left it: the text ends at a NUL, is cut to its capacity and
    // then trimmed, so that no blank of a long line is left at its end.
    std::optional<std::string> text(std::size_t capacity) {
        if (pos_ >= bytes_.size()) return std::nullopt;
        const std::size_t limit = std::min(bytes_.size(), pos_ + capacity + 1);
        std::size_t end = pos_;
        while (end < limit) {
            if (bytes_[end++] == kLineFeed) break;
        }
        auto first = bytes_.begin() + static_cast<std::ptrdiff_t>(pos_);
        auto last = std::find(first, bytes_.begin() + static_cast<std::ptrdiff_t>(end), 0);
        pos_ = end;
        std::string value(first, last);
        value.resize(std::min(value.size(), capacity));
        platform::trim(value);
        return value;
    }

    std::optional<uint8_t> byte() {
        if (pos_ >= bytes_.size()) return std::nullopt;
        return bytes_[pos_++];
    }

    std::optional<uint16_t> word() {
        if (pos_ + 2 > bytes_.size()) return std::nullopt;
        pos_ += 2;
        return platform::wordAt(&bytes_[pos_ - 2]);
    }

private:
    const std::vector<uint8_t>& bytes_;
    std::size_t pos_;
};

template <typename T>
void take(std::optional<T> value, T& field) {
    if (value) field = std::move(*value);
}

void readText(const std::vector<uint8_t>& bytes, std::size_t offset, std::size_t capacity,
              std::string& field) {
    take(FieldReader(bytes, offset).text(capacity), field);
}

}  // namespace

std::string deriveSettingsPath(std::optional<std::string> varoSysEnv, std::string exePath) {
    if (varoSysEnv && !varoSysEnv->empty()) return *varoSysEnv;
    const std::size_t n = exePath.size();
    if (n >= 4 && platform::equalsNoCase(std::string_view(exePath).substr(n - 4), ".exe")) {
        exePath.resize(n - 4);
    }
    return exePath + ".SYS";
}

std::size_t swapPathRoom(std::string_view mailerType) {
    return kMailerTypeRoom - storedText(mailerType, kMailerTypeRoom).size();
}

std::vector<uint8_t> encodeSettings(const Config& config) {
    std::vector<uint8_t> out(kSettingsSize, 0);
    putLine(out, kNameOffset, config.sysopName, kSysopNameCap);
    putLine(out, kAddressOffset, config.ownAddress, kAddressCap);
    putLine(out, kNetmailOffset, config.netmailPath, kPathCap);
    putLine(out, kSystemOffset, config.systemPath, kPathCap);
    platform::putWord(out, kBaudOffset, static_cast<uint16_t>(config.baudRate));
    platform::putWord(out, kStatusFlagsOffset, config.statusFlags);
    out[kRescanByteOffset] = config.rescanEnabled ? 1 : 0;
    out[kThanksByteOffset] = config.thanksEnabled ? 1 : 0;
    putLine(out, kUserlistOffset, config.userlistPath, kPathCap);
    platform::putWord(out, kUserlistStampOffset, config.userlistStamp);
    std::copy(config.reservedBytes.begin(), config.reservedBytes.end(),
              out.begin() + kReservedOffset);

    std::size_t pos = kFilelistOffset;
    for (const FilelistSlot& slot : config.filelists) {
        const std::string path = platform::trimmed(slot.path);
        if (path.empty()) continue;
        pos = putLine(out, pos, path, kListPathCap);
        pos = putLine(out, pos, slot.alias, kAliasCap);
    }
    pos = kPackerOffset;
    for (const PackerSlot& packer : config.packers) {
        pos = putLine(out, pos, packer.command, kPackerCap);
    }

    pos = putLine(out, kMailerBlockOffset, config.mailerType, kMailerTypeRoom);
    out[pos++] = config.swapEnabled ? 1 : 0;
    out[pos++] = config.useEms ? 1 : 0;
    // A swap path without room is stored as the root it reads back as, so
    // that a file read and written again keeps its bytes.
    const std::size_t room = swapPathRoom(config.mailerType);
    std::string_view swapPath = config.swapPath;
    if (swapPath.size() > room) swapPath = room > 0 ? "/" : "";
    putLine(out, pos, swapPath, kSwapPathCap);

    putLine(out, kRescanCommandOffset, config.rescanCommand, kRescanCommandCap);
    // Older writers leave these bytes NUL: without an outbound they stay so.
    if (!config.outboundPath.empty()) {
        putLine(out, kOutboundPathOffset, config.outboundPath, kOutboundPathCap);
    }
    return out;
}

void decodeSettings(const std::vector<uint8_t>& bytes, Config& config) {
    readText(bytes, kNameOffset, kSysopNameCap, config.sysopName);
    readText(bytes, kAddressOffset, kAddressCap, config.ownAddress);
    readText(bytes, kNetmailOffset, kPathCap, config.netmailPath);
    readText(bytes, kSystemOffset, kPathCap, config.systemPath);

    FieldReader numbers(bytes, kBaudOffset);
    if (auto baud = numbers.word()) config.baudRate = static_cast<int16_t>(*baud);
    // A stored 0 is no attribute word at all: the default stays. Crash and
    // Hold are never both set; if a file says so, Crash wins.
    if (auto flags = numbers.word(); flags && *flags != 0) {
        config.statusFlags = *flags;
        if (config.statusFlags & fido::kFlagCrash) config.statusFlags &= ~fido::kFlagHold;
    }
    take(numbers.byte(), config.rescanEnabled);
    take(numbers.byte(), config.thanksEnabled);

    readText(bytes, kUserlistOffset, kPathCap, config.userlistPath);
    take(FieldReader(bytes, kUserlistStampOffset).word(), config.userlistStamp);
    FieldReader reserved(bytes, kReservedOffset);
    for (uint8_t& b : config.reservedBytes) take(reserved.byte(), b);

    // Empty slots were skipped when written: the pairs come back packed, and
    // the NUL bytes after the last pair read as empty slots.
    FieldReader lists(bytes, kFilelistOffset);
    for (FilelistSlot& slot : config.filelists) {
        take(lists.text(kListPathCap), slot.path);
        take(lists.text(kAliasCap), slot.alias);
    }
    FieldReader packers(bytes, kPackerOffset);
    for (PackerSlot& packer : config.packers) take(packers.text(kPackerCap), packer.command);

    FieldReader mailer(bytes, kMailerBlockOffset);
    take(mailer.text(kMailerTypeCap), config.mailerType);
    take(mailer.byte(), config.swapEnabled);
    take(mailer.byte(), config.useEms);
    take(mailer.text(kSwapPathCap), config.swapPath);
    if (config.swapPath.empty()) config.swapPath.assign(1, '/');

    readText(bytes, kRescanCommandOffset, kRescanCommandCap, config.rescanCommand);
    readText(bytes, kOutboundPathOffset, kOutboundPathCap, config.outboundPath);
}

namespace {

// Replaces the file a save goes to, its directory made first for the user's
// own file; from then on that file is the one read.
bool replaceSaved(Settings& settings, const std::vector<uint8_t>& bytes) {
    if (!settings.userPath.empty() &&
        !platform::makeDirectories(platform::directoryOf(settings.userPath))) {
        return false;
    }
    if (!platform::replaceFile(savePath(settings), bytes)) return false;
    if (!settings.userPath.empty()) settings.path = std::exchange(settings.userPath, {});
    return true;
}

// The bytes of the file from offset 1500 on; empty when there are none.
std::vector<uint8_t> indexRegionOf(const std::string& path) {
    platform::BinaryFile file;
    if (!file.open(path, platform::OpenMode::Read) ||
        !file.seek(static_cast<int64_t>(kSettingsSize))) {
        return {};
    }
    return file.readAll();
}

}  // namespace

SettingsRead readSettings(Settings& settings) {
    platform::BinaryFile file;
    if (!file.open(settings.path, platform::OpenMode::Read)) return SettingsRead::Missing;
    if (file.length() < static_cast<int64_t>(kMinSettingsSize)) return SettingsRead::TooShort;
    std::vector<uint8_t> bytes = file.readAll();
    file.close();
    const std::size_t settingsBytes = std::min(bytes.size(), kSettingsSize);
    settings.indexRegion.assign(bytes.begin() + static_cast<std::ptrdiff_t>(settingsBytes),
                                bytes.end());
    bytes.resize(settingsBytes);
    decodeSettings(bytes, settings.config);
    // A save that goes to the user's own file does not care whether this one may be written.
    const bool saved = !settings.userPath.empty() || platform::mayReplaceFile(settings.path);
    return saved ? SettingsRead::Read : SettingsRead::ReadOnly;
}

std::string unreadableReason(const std::string& path) {
    platform::BinaryFile file;
    if (file.open(path, platform::OpenMode::Read)) return "not a settings file";
    return platform::lastErrorText();
}

const std::string& savePath(const Settings& settings) {
    return settings.userPath.empty() ? settings.path : settings.userPath;
}

bool writeSettingsWith(Settings& settings, std::vector<uint8_t> indexRegion) {
    for (FilelistSlot& slot : settings.config.filelists) platform::trim(slot.path);
    std::vector<uint8_t> bytes = encodeSettings(settings.config);
    bytes.insert(bytes.end(), indexRegion.begin(), indexRegion.end());
    if (!replaceSaved(settings, bytes)) return false;
    settings.indexRegion = std::move(indexRegion);
    return true;
}

bool writeSettings(Settings& settings) {
    return writeSettingsWith(settings, indexRegionOf(settings.path));
}

bool saveStatusFlags(Settings& settings) {
    const Config& config = settings.config;
    std::vector<uint8_t> bytes;
    // A file that lost its settings part is not patched into a new one.
    if (!platform::readFile(settings.path, bytes) || bytes.size() < kMinSettingsSize) return false;
    // Encoded as a full write would, so the bytes written are the same; the
    // file is replaced as a whole, so the flags and the command go together.
    const std::vector<uint8_t> image = encodeSettings(config);
    auto patch = [&](std::size_t from, std::size_t to) {
        if (bytes.size() < to) bytes.resize(to, 0);
        std::copy(image.begin() + from, image.begin() + to, bytes.begin() + from);
    };
    patch(kStatusFlagsOffset, kThanksByteOffset + 1);
    if (rescanCommandDue(config)) {
        const auto lineEnd =
            std::find(image.begin() + kRescanCommandOffset, image.end(), kLineFeed);
        patch(kRescanCommandOffset, static_cast<std::size_t>(lineEnd - image.begin()) + 1);
    }
    return replaceSaved(settings, bytes);
}

}  // namespace settings
