// Where the settings file is looked for on Linux, and where a save goes.
// The search is a pure function of the facts the caller gathers (option,
// environment, program path, which files are there), so every source and
// its order can be tested without touching the real home directory.
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "settings/settings_file.h"

namespace settings {

// Read when no file of the user's is there; never written.
inline constexpr std::string_view kSystemSettingsPath = "/etc/varo/VARO.SYS";

enum class SettingsSource {
    Option,       // --settings FILE
    Environment,  // VARO_SYS
    User,         // $XDG_CONFIG_HOME/varo/VARO.SYS, ~/.config/varo/VARO.SYS
    System,       // /etc/varo/VARO.SYS: read only, a save makes the user's file
    Program,      // <program>.SYS, a self-contained install
    FirstRun,     // none of them: the setup makes the user's file
};

struct SettingsFacts {
    std::optional<std::string> option;         // the value of --settings
    std::optional<std::string> varoSys;        // VARO_SYS
    std::optional<std::string> xdgConfigHome;  // XDG_CONFIG_HOME
    std::optional<std::string> home;           // HOME (or the password entry's directory)
    std::string programPath;                   // as /proc/self/exe gives it; may be empty
    std::string systemPath{kSystemSettingsPath};  // another place only in tests
    // Whether something lies at a candidate path. A file that is there but
    // cannot be read still ends the search, so that its message names it
    // instead of another file being used behind the operator's back.
    std::function<bool(const std::string&)> exists;
};

struct SettingsLocation {
    std::string readPath;   // where the settings are read from
    std::string writePath;  // where a save goes; differs only for System
    SettingsSource source = SettingsSource::FirstRun;
};

// The first of: the option, VARO_SYS (both taken as given, there or not),
// the user's XDG file, the system file, the program's file; with none of
// them there, the user's XDG file (the program's file when no home is
// known). Empty values count as unset; a relative XDG_CONFIG_HOME is
// ignored, as the XDG rules say.
SettingsLocation locateSettings(const SettingsFacts& facts);

// The user's XDG settings file; empty when neither XDG_CONFIG_HOME nor a
// home directory is known.
std::string userSettingsPath(const SettingsFacts& facts);

// The settings of a run placed where `location` says: read from its
// readPath; saved there too, or to the user's own file (made with its
// directory on the first save) for the system's file and for a first run.
void placeSettings(Settings& settings, const SettingsLocation& location);

// A file that lives beside the settings file: its path with a trailing
// ".SYS" (any case) replaced by `extension` (".MSG", ".LOG"), or with
// `extension` appended.
std::string companionPath(std::string_view settingsPath, std::string_view extension);

}  // namespace settings
