/*
 * Brings back the state that the modules keep for the whole process by calling each module's own
 * reset, the kit's first, with the backend the caller hands in. A module that gains such state
 * needs its reset called here, or one test case would see what another left.
 */
#include "app/program_state.h"

#include "app/main_menu.h"
#include "filelist/chosen_list.h"
#include "filelist/viewer.h"
#include "netmail/outbound.h"
#include "netmail/request_writer.h"
#include "netmail/thanks_rescan.h"
#include "platform/faults.h"
#include "request/generate_dialog.h"
#include "request/request_buffer.h"
#include "settings/config.h"
#include "settings/settings_file.h"
#include "settings/status_flags.h"
#include "ui/kit_state.h"
#include "userlist/userlist_index.h"

namespace app {

void resetProgramState(ui::Backend& backend) {
    ui::resetKit(backend);
    resetMainMenu();
    settings::resetConfig();
    settings::resetSettingsFile();
    settings::resetStatusTexts();
    request::resetRequestBuffer();
    request::resetRequestDeclined();
    netmail::resetMessageNumbers();
    netmail::resetRescanPending();
    netmail::resetOutbound();
    filelist::resetChosenList();
    filelist::resetViewerSearch();
    userlist::resetUserlistIndex();
    platform::resetFaults();
}

}  // namespace app
