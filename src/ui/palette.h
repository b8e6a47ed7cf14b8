// The look of the program in one place: the PC attribute bytes the screens
// name (low nibble foreground, bits 4-6 background, bit 7 blink), the frame
// styles, and the frames that several screens share. Screens name a colour
// here instead of writing its byte.
#pragma once

#include <cstdint>

namespace ui {

enum class FrameStyle {
    Single = 0,       // single lines
    Double = 1,       // double lines
    DoubleSides = 2,  // double sides, single top and bottom
    DoubleTop = 3,    // double top and bottom, single sides
    Blocks = 4,       // half blocks
    None = 5,         // no frame: the whole rectangle is inside
};

struct WindowFrame {
    FrameStyle style = FrameStyle::None;
    uint8_t frameAttr = 0x07;
    uint8_t textAttr = 0x07;
    bool shadow = false;
};

// The kit's own colours.
constexpr uint8_t kAttrNormal = 0x07;        // light grey on black
constexpr uint8_t kAttrFrame = 0x0B;         // light cyan frames
constexpr uint8_t kAttrTitle = 0x1E;         // titles on a border, yellow on blue
constexpr uint8_t kAttrValue = 0x03;         // values shown or edited in fields
constexpr uint8_t kAttrFieldActive = 0x21;   // the field being edited
constexpr uint8_t kAttrBar = 0x71;           // the highlight bar of menus and lists
constexpr uint8_t kAttrHotKey = 0x0E;        // hot keys, and key names in help lines
constexpr uint8_t kAttrDisabled = 0x06;      // items that cannot be chosen
constexpr uint8_t kAttrDisabledDark = 0x00;  // the same in the Main, Request and Edit menus
constexpr uint8_t kAttrShadow = 0x08;
constexpr uint8_t kAttrErrorBox = 0x4F;
constexpr uint8_t kAttrQuestionBox = 0x70;
constexpr uint8_t kAttrHelpLine = kAttrNormal;
constexpr uint8_t kAttrHelpKey = kAttrHotKey;
constexpr uint8_t kAttrHelpText = kAttrNormal;

// The screens' own colours.
constexpr uint8_t kAttrMainWindow = 0x0A;      // the main screen behind the menus
constexpr uint8_t kAttrMainLines = 0x01;       // its two lines
constexpr uint8_t kAttrBanner = 0x70;          // the program's name on it
constexpr uint8_t kAttrPullDownWindow = 0x10;  // inside a pull-down
constexpr uint8_t kAttrAboutBox = 0x70;
constexpr uint8_t kAttrLogoLetters = 0x07;  // the splash's block letters
constexpr uint8_t kAttrShellNotice = 0x0C;  // "Enter EXIT to return ..."
constexpr uint8_t kAttrSetupWindow = 0x00;
constexpr uint8_t kAttrProgressName = 0x04;  // the file name in the writer's progress line

// Filelist viewer, page selection and loader.
constexpr uint8_t kAttrProgressDigits = 0x1C;  // the loader's percentage in the viewer's title
constexpr uint8_t kAttrListLine = 0x03;        // a filelist line in the viewer
constexpr uint8_t kAttrListFound = 0x30;       // a line that holds the search text
constexpr uint8_t kAttrScrollArrow = 0x30;     // the arrows of the viewer's scroll bar
constexpr uint8_t kAttrScrollTrack = 0x03;     // its light-shade track
constexpr uint8_t kAttrScrollThumb = 0x0B;     // its thumb
constexpr uint8_t kAttrSearchThumb = 0x0C;     // the thumb while a search runs
constexpr uint8_t kAttrSelectionMode = 0x0C;   // "SCAN MODE" and "FULL-SCAN MODE" on the key bar
constexpr uint8_t kAttrSelectedFiles = 0x03;   // the names in the selected-files window

// List choice, drive choice, unpacking and the multi-list scan.
constexpr uint8_t kAttrNoticeFrame = 0x4B;    // "Select Filelist ..." and "De-compressed ..."
constexpr uint8_t kAttrNoticeWindow = 0x4F;   // inside those two windows
constexpr uint8_t kAttrDriveList = 0x70;      // the drive list, frame and inside
constexpr uint8_t kAttrDriveBar = 0x30;       // its selection bar
constexpr uint8_t kAttrUnpackBanner = 0x38;   // " VARO 1.40 extracting list ": 0x0B exchanged
constexpr uint8_t kAttrListScanLabel = 0x0B;  // the scan's frame, " List: " and its question
constexpr uint8_t kAttrListScanAlias =
    0x03;  // the alias after " List: ": the label's intensity off
constexpr uint8_t kAttrListScanAlert = 0x0C;    // progress, "LIST NOT FOUND", "CURRENT LIST!"
constexpr uint8_t kAttrListScanSkipped = 0x04;  // "SKIPPED LIST"
constexpr uint8_t kAttrListScanFound = 0x0E;    // the first matching line
constexpr uint8_t kAttrListScanMissing = 0x0A;  // "Not found!   "

// Filelist comparison.
constexpr uint8_t kAttrSortProgress = 0x03;   // sort progress window: its blocks and dots
constexpr uint8_t kAttrSortBarField = 0x21;   // the bar field and the alphabet under it
constexpr uint8_t kAttrReportText = 0x03;     // new files listed in the report window
constexpr uint8_t kAttrReportPercent = 0x1C;  // the percentage in the report window's title

// User list lookup.
constexpr uint8_t kAttrIndexNotice = 0x4F;  // "Please wait, generating Index to Userlist"
constexpr uint8_t kAttrScanWindow = 0x1F;   // the window of the address scan
constexpr uint8_t kAttrScanNotice = 0x9F;   // its blinking "Scanning for name"

// Request editor and outbound requests.

// The dialog frame most windows of the program use.
constexpr WindowFrame kDialogFrame{.style = FrameStyle::DoubleTop,
                                   .frameAttr = kAttrFrame,
                                   .textAttr = kAttrNormal,
                                   .shadow = true};

}  // namespace ui
