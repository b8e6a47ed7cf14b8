// The MsGstatus, MOuse and Video items: message flags (Crash, Direct, Hold),
// the rescan and thanks switches, the mouse and the line mode. Each item
// shows its state in the last three characters of its text, which the menu
// items hold by reference and the functions here rewrite in place.
#pragma once

#include <string>

namespace settings {

constexpr int kTagCrash = 51;
constexpr int kTagDirect = 52;
constexpr int kTagHold = 53;
constexpr int kTagRescan = 54;
constexpr int kTagRqMsg = 55;
constexpr int kTagSaveFlags = 56;
constexpr int kTagMouse = 71;
constexpr int kTagFull = 72;
constexpr int kTagLines25 = 81;
constexpr int kTagLines43 = 82;
constexpr int kTagLines50 = 83;

// The text of item 51 to 55, 71 or 72, for the menu item to hold; nullptr
// for any other tag.
std::string* statusText(int tag);

// Matches the five status texts to the flags and switches in config().
void syncStatusTexts();
// Crash and Hold exclude each other; Full waits for the mouse. Called once
// the menu tree is built.
void applyInitialItemStates();

// Item functions; each reads the tag of the menu engine's current item.
void statusItem();  // 51 to 55
void mouseItem();   // 71, 72
void videoItem();   // 81 to 83

// Beeps and edits config().rescanCommand in its own window.
void promptRescanCommand();

// The texts as at start: for the next test.
void resetStatusTexts();

}  // namespace settings
