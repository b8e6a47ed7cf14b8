// The tags of the main menu's items, named once. The menu table, its help
// texts, the item functions that serve several items and the tests all use
// these names; the numbers are the ones the help line and the operator's
// habits have always known.
#pragma once

namespace app {

enum class MenuTag : int {
    None = 0,
    Main = 10,
    About = 11,
    Dosshell = 12,
    Setup = 20,
    Request = 30,
    RequestList = 31,
    Filelists = 32,
    GetFrom = 33,
    Magic = 34,
    Clear = 35,
    SendMsg = 36,
    Edit = 40,
    EditBuffer = 41,
    EditMessage = 42,
    MsgStatus = 50,
    Crash = 51,
    Direct = 52,
    Hold = 53,
    Rescan = 54,
    RqMsg = 55,
    SaveFlags = 56,
    Mouse = 70,
    MouseOn = 71,
    MouseFull = 72,
    Video = 80,
    Lines25 = 81,
    Lines43 = 82,
    Lines50 = 83,
    Quit = 90,
};

constexpr int tagNumber(MenuTag tag) { return static_cast<int>(tag); }
constexpr MenuTag menuTag(int number) { return static_cast<MenuTag>(number); }

}  // namespace app
