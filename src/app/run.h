// The state of one run of the program, in one owner: the settings and their
// path, the request being built, the message numbers handed out, the user
// list, the chosen list, the viewer's search text, the status texts, the
// main menu and the log. The screens' start-up and the command line each make one;
// features get the parts they use as parameters, and a test makes a fresh
// one for each case.
#pragma once

#include <chrono>
#include <functional>
#include <optional>
#include <string>

#include "app/main_menu.h"
#include "app/status_items.h"
#include "filelist/chosen_list.h"
#include "netmail/outbound.h"
#include "netmail/request_writer.h"
#include "platform/log.h"
#include "request/request_buffer.h"
#include "request/request_road.h"
#include "settings/settings_file.h"
#include "userlist/userlist_index.h"

namespace app {

// What the words before a command (or alone, for the screens) choose for
// the whole run.
struct RunOptions {
    std::optional<std::string> settings;  // --settings FILE
    std::optional<std::string> log;       // --log FILE ("-" standard error)
};

struct Run {
    settings::Settings settings;
    request::RequestBuffer buffer;
    netmail::MessageNumbers numbers;
    userlist::UserList users;
    filelist::ChosenList chosen;
    std::string searchText;  // the viewer's, kept for the whole run
    StatusTexts statusTexts;
    MainMenu menu;
    // VARO.LOG beside the settings saved, or the file --log names; no file
    // until the run is placed.
    platform::Log log;
    // How long a request waits for a node that binkd has busy.
    std::chrono::milliseconds busyWait = netmail::kBusyWait;
    // What ends the process after the screen is cleared: the terminal run
    // restores the terminal first; tests unwind instead of exiting.
    std::function<void()> quitHandler;

    request::RequestRoad road() { return {settings, buffer, numbers, users, log, busyWait}; }
    filelist::Browsing browsing() { return {road(), chosen, searchText}; }
};

}  // namespace app
