// The settings file VARO.SYS: where it lies, its fixed layout of 1500 bytes
// (the user-list index follows from offset 1500), and the three operations
// that touch it.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "settings/config.h"

namespace settings {

// A full write is exactly this long; the user-list index is appended to it.
constexpr std::size_t kSettingsSize = 1500;
// Older releases wrote shorter files; their layout is not ours.
constexpr std::size_t kMinSettingsSize = 1000;
constexpr std::size_t kStatusFlagsOffset = 242;
constexpr std::size_t kUserlistStampOffset = 350;
constexpr std::size_t kMailerBlockOffset = 1280;
constexpr std::size_t kRescanCommandOffset = 1296;
// In the bytes after the rescan-command line that older files leave NUL.
constexpr std::size_t kOutboundPathOffset = 1400;

// Results of readSettings.
enum class SettingsRead {
    Missing,   // missing, a directory, or not a file we may read
    Read,      // read, and a save can replace it
    ReadOnly,  // read, but a save could not replace it (file or directory read-only)
               // and goes nowhere else
    TooShort,  // fewer than kMinSettingsSize bytes
};

// The settings of a run and the file they came from. The index region is
// what the file held after its 1500 bytes of settings when it was read: the
// user-list index, which the user list takes from here instead of opening the
// file again.
//
// A save goes to `path`, or to `userPath` when that is set: the user's own
// file, made with its directory on the first save, when the settings came
// from the system's file (never written) or from no file at all. Once saved
// there, it is the file read.
struct Settings {
    Config config = defaultConfig();
    std::string path;
    std::vector<uint8_t> indexRegion;
    std::string userPath;
};

// Where the next save of `settings` goes.
const std::string& savePath(const Settings& settings);

// VARO_SYS when set and not empty; otherwise the program's path with a
// trailing ".exe" (any case) replaced by ".SYS", or ".SYS" appended.
std::string deriveSettingsPath(std::optional<std::string> varoSysEnv, std::string exePath);

// The 1500 bytes of a full write. Texts longer than their capacity are cut
// to it; the mailer block never reaches the rescan-command line.
std::vector<uint8_t> encodeSettings(const Config& config);
// Reads the fields of the layout into `config`. A field that lies past the
// end of `bytes` keeps the value it has; each text keeps at most its
// capacity. Any bytes at all are safe to decode.
void decodeSettings(const std::vector<uint8_t>& bytes, Config& config);

// How long a swap path the mailer block can still hold after this mailer
// type (its line and the two swap bytes come first). A longer one is not
// stored, and reads back as "/".
std::size_t swapPathRoom(std::string_view mailerType);

// Reads the file at settings.path into settings.config and its index region.
// Missing and TooShort leave both as they were. The status texts and boxes
// are the callers' business.
SettingsRead readSettings(Settings& settings);
// Why the settings file at `path` could not be read, in the system's words
// ("not a settings file" for one that opens).
std::string unreadableReason(const std::string& path);
// Rewrites the file from settings.config (beside it, then renamed over it),
// keeping the user-list index that follows the settings in the file. False
// when it could not be written; the old file then stays as it was.
bool writeSettings(Settings& settings);
// The same with another index region after the 1500 bytes of settings; the
// region is kept in settings.indexRegion once written.
bool writeSettingsWith(Settings& settings, std::vector<uint8_t> indexRegion);
// Writes the message flags, the rescan and thanks switches and, when due,
// the rescan command into the existing file, changing no other byte (into
// a copy of it at userPath, when set).
bool saveStatusFlags(Settings& settings);

}  // namespace settings
