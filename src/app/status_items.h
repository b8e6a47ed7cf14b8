// The MsGstatus, MOuse and Video items: message flags (Crash, Direct, Hold),
// the rescan and thanks switches, the mouse and the line mode. Each item
// shows its state in the last three characters of its text, which the run
// keeps here and gives to the menu item whenever it changes.
#pragma once

#include <string>

#include "app/menu_tags.h"
#include "settings/settings_file.h"

namespace app {

struct StatusTexts {
    std::string crash = "Crash    YES";
    std::string direct = "Direct   NO ";
    std::string hold = "Hold     NO ";
    std::string rescan = "Rescan   YES";
    std::string rqMsg = "Rq-Msg   YES";
    std::string mouse = "Mouse    OFF";
    std::string full = "Full     OFF";
};

// The text of a status item (Crash to Rq-Msg, Mouse, Full); empty for any
// other tag.
std::string statusText(const StatusTexts& texts, MenuTag tag);

// Matches the five status texts to the flags and switches of `config`.
void syncStatusTexts(StatusTexts& texts, const settings::Config& config);
// Crash and Hold exclude each other; Full waits for the mouse. Called once
// the menu tree is built.
void applyInitialItemStates(const StatusTexts& texts);

// Item functions, each told the tag of its item.
void statusItem(StatusTexts& texts, settings::Config& config, MenuTag tag);  // Crash to Rq-Msg
void mouseItem(StatusTexts& texts, MenuTag tag);                             // Mouse, Full
void videoItem(MenuTag tag);                                                 // 25, 43, 50 lines
// "Save Flags  ": the flags into the file, with a message either way.
void saveFlagsItem(settings::Settings& settings);

}  // namespace app
