// The settings file VARO.SYS: where it lies, its fixed layout of 1500 bytes
// (the user-list index follows from offset 1500), and the three operations
// that touch it.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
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

// Results of readSettings.
constexpr int kSettingsMissing = 0;  // missing, a directory, or not writable
constexpr int kSettingsRead = 1;
constexpr int kSettingsTooShort = 3;  // fewer than kMinSettingsSize bytes

// The path of the settings file, set once at start-up.
void setSettingsPath(std::string path);
const std::string& settingsPath();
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

// Reads the file into config() and matches the status texts to it.
// kSettingsMissing or kSettingsTooShort leave config() as it was.
int readSettings();
// Rewrites the file from config() (beside it, then renamed over it). On
// failure the error box is shown and the old file stays as it was. Runs the
// user-list index builder afterwards when a user list is configured.
bool writeSettings();
// Writes the message flags, the rescan and thanks switches and, when due,
// the rescan command into the existing file, changing no other byte. Shows
// its own message either way.
bool saveStatusFlags();

// The user-list index builder that writeSettings runs; none by default.
void setUserlistIndexBuilder(std::function<void()> builder);

// No path and no index builder: for the next test.
void resetSettingsFile();

}  // namespace settings
