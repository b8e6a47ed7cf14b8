// The MsGstatus, MOuse and Video items: message flags (Crash, Direct, Hold),
// the rescan and thanks switches, the mouse and the line mode. Each item
// shows its state in the last three characters of its text, which the
// functions here keep and give to the menu item whenever it changes.
#pragma once

#include <string>

#include "app/menu_tags.h"

namespace settings {

// The text of a status item (Crash to Rq-Msg, Mouse, Full); empty for any
// other tag.
std::string statusText(app::MenuTag tag);

// Matches the five status texts to the flags and switches in config().
void syncStatusTexts();
// Crash and Hold exclude each other; Full waits for the mouse. Called once
// the menu tree is built.
void applyInitialItemStates();

// Item functions; each reads the tag of the menu engine's current item.
void statusItem();  // Crash, Direct, Hold, Rescan, Rq-Msg
void mouseItem();   // Mouse, Full
void videoItem();   // 25, 43, 50 lines
// "Save Flags  ": the flags into the file, with a message either way.
void saveFlagsItem();

// Beeps and edits config().rescanCommand in its own window.
void promptRescanCommand();

// The texts as at start: for the next test.
void resetStatusTexts();

}  // namespace settings
