/*
 * Picks the one path the settings are read from and the one a save goes to, by trying the
 * candidates in a fixed order and stopping at the first hit. Apart from the caller's exists
 * function, the choice rests on the gathered facts alone. locateSettings gives the two paths and
 * their source, and placeSettings then puts them into the Settings of the run.
 */
#include "settings/settings_location.h"

#include "platform/directory.h"
#include "platform/text.h"

namespace settings {
namespace {

constexpr std::string_view kUserPart = "varo/VARO.SYS";

bool isSet(const std::optional<std::string>& value) { return value && !value->empty(); }

std::string programSettingsPath(const SettingsFacts& facts) {
    if (facts.programPath.empty()) return {};
    return deriveSettingsPath(std::nullopt, facts.programPath);
}

// An empty path or an exists function that was not set counts as not there; calling an empty
// std::function would throw.
bool isThere(const SettingsFacts& facts, const std::string& path) {
    return !path.empty() && facts.exists && facts.exists(path);
}

SettingsLocation at(std::string path, SettingsSource source) {
    return SettingsLocation{path, path, source};
}

}  // namespace

std::string userSettingsPath(const SettingsFacts& facts) {
    if (isSet(facts.xdgConfigHome) && (*facts.xdgConfigHome)[0] == '/') {
        return platform::joinPath(*facts.xdgConfigHome, kUserPart);
    }
    if (isSet(facts.home))
        return platform::joinPath(*facts.home, ".config/" + std::string(kUserPart));
    return {};
}

SettingsLocation locateSettings(const SettingsFacts& facts) {
    if (isSet(facts.option)) return at(*facts.option, SettingsSource::Option);
    if (isSet(facts.varoSys)) return at(*facts.varoSys, SettingsSource::Environment);
    const std::string user = userSettingsPath(facts);
    const std::string program = programSettingsPath(facts);
    if (isThere(facts, user)) return at(user, SettingsSource::User);
    const std::string& system = facts.systemPath;
    if (isThere(facts, system)) {
        return SettingsLocation{system, user.empty() ? program : user, SettingsSource::System};
    }
    if (isThere(facts, program)) return at(program, SettingsSource::Program);
    return at(user.empty() ? program : user, SettingsSource::FirstRun);
}

void placeSettings(Settings& settings, const SettingsLocation& location) {
    settings.path = location.readPath;
    // For the other sources userPath is emptied, which sends a save back to the file that was
    // read.
    const bool toUser =
        location.source == SettingsSource::System || location.source == SettingsSource::FirstRun;
    settings.userPath = toUser ? location.writePath : std::string();
}

std::string companionPath(std::string_view settingsPath, std::string_view extension) {
    constexpr std::string_view kSys = ".SYS";
    std::string path(settingsPath);
    // /x/varo.sys with .LOG gives /x/varo.LOG, while a plain conf gives conf.LOG. The length test
    // keeps the subtraction from wrapping.
    if (path.size() >= kSys.size() &&
        platform::equalsNoCase(std::string_view(path).substr(path.size() - kSys.size()), kSys)) {
        path.erase(path.size() - kSys.size());
    }
    return path + std::string(extension);
}

}  // namespace settings
