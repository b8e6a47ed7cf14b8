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
constexpr uint8_t kAttrShellNotice = 0x0C;  // "Enter EXIT to return ..."
constexpr uint8_t kAttrSetupWindow = 0x00;
constexpr uint8_t kAttrProgressName = 0x04;  // the file name in the writer's progress line

// Filelist viewer, page selection and loader.

// List choice, drive choice, unpacking and the multi-list scan.

// Filelist comparison.

// User list lookup.

// Request editor and outbound requests.

// The dialog frame most windows of the program use.
constexpr WindowFrame kDialogFrame{
    .style = FrameStyle::DoubleTop, .frameAttr = kAttrFrame, .textAttr = kAttrNormal, .shadow = true};

}  // namespace ui
