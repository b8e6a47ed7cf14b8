#include "request/request_buffer.h"

#include "fido/node_address.h"
#include "platform/speaker.h"
#include "platform/text.h"
#include "request/generate_dialog.h"
#include "settings/config.h"
#include "ui/boxes.h"
#include "ui/form.h"
#include "ui/palette.h"
#include "ui/picklist.h"
#include "ui/window.h"
#include "userlist/name_lookup.h"
#include "userlist/userlist_index.h"

namespace request {

const std::array<const char*, 7> kMagicNames = {"VARO",     "FILES",    "NEWFILES", "ABOUT",
                                                "NODELIST", "NODEDIFF", "PRIVATE"};

namespace {

RequestBuffer theBuffer;

void refuseAddress() { ui::messageBox("Invalid Adress!", ""); }

// The address field's guard: trimmed, and refused while it is not an
// address or the start of one.
bool checkAddress(std::string& text) {
    platform::trim(text);
    if (fido::isAddressText(text)) return true;
    refuseAddress();
    return false;
}

// The user list completes the target when it is there: an address alone is
// looked up for its sysop, whom the operator then confirms in the name list;
// a single word is taken as the beginning of a surname. False sends the
// operator back to the form.
bool lookedUp() {
    RequestBuffer& b = theBuffer;
    if (settings::config().userlistPath.empty() || userlist::lookupDisabled()) return true;
    if (b.targetSysop.empty()) {
        return userlist::findSysopByAddress(b.targetAddress, b.targetSysop) &&
               userlist::findSysopByName(b.targetSysop, b.targetAddress);
    }
    if (b.targetSysop.find(' ') == std::string::npos) {
        return userlist::findSysopByName(b.targetSysop, b.targetAddress);
    }
    return true;
}

// Whether the entered target is settled. A completed target still without
// net or node would go to node 0 of some net: the operator types it again,
// also when it came from a line of the user list. Esc in the name list
// empties the target and settles it.
bool targetSettled() {
    if (!lookedUp()) return false;
    const std::string& address = theBuffer.targetAddress;
    if (address.empty() || fido::isFullAddress(address)) return true;
    refuseAddress();
    return false;
}

std::vector<ui::Field> targetForm(const TargetFields& at) {
    RequestBuffer& b = theBuffer;
    return {ui::Field{.row = at.addressRow,
                      .col = at.addressCol,
                      .value = &b.targetAddress,
                      .width = at.addressWidth,
                      .validate = checkAddress},
            ui::Field{.row = at.sysopRow,
                      .col = at.sysopCol,
                      .value = &b.targetSysop,
                      .width = at.sysopWidth}};
}

}  // namespace

RequestBuffer& requestBuffer() { return theBuffer; }

void resetRequestBuffer() { theBuffer = RequestBuffer{}; }

void clearRequestBuffer() {
    theBuffer.entries.clear();
    theBuffer.totalBytes = 0;
    theBuffer.targetSysop.clear();
    theBuffer.targetAddress.clear();
    theBuffer.listTitle.clear();
    ui::messageBox("Requestbuffer cleared!", "");
}

bool requestBufferFull() { return theBuffer.count() >= kMaxEntries; }

void cheerIfVaro(std::string_view name) {
    if (!platform::containsNoCase(name, "VARO")) return;
    platform::beep();
    ui::messageBox("Yeah! - Get the VARO", "");
}

void appendRequestEntry(std::string_view name, int64_t size) {
    theBuffer.entries.push_back(platform::trimmed(name));
    theBuffer.totalBytes += size;
}

bool addRequestEntry(std::string_view name, int64_t size, std::string_view secondErrorLine) {
    if (requestBufferFull()) {
        ui::errorBox("Too many files requested!", secondErrorLine);
        return false;
    }
    cheerIfVaro(name);
    appendRequestEntry(name, size);
    return true;
}

void pickMagicName() {
    ui::PickList list;
    list.entries.assign(kMagicNames.begin(), kMagicNames.end());
    list.top = 8;
    list.left = 40;
    list.bottom = 14;
    const ui::PickResult picked = ui::runPickList(list);
    if (picked.end == ui::PickEnd::Chosen) {
        addRequestEntry(list.entries[picked.index], 0, "Generate filerequest first!");
    }
    generateRequestDialog();
}

void targetEntryLoop(const TargetFields& at) {
    RequestBuffer& b = theBuffer;
    const std::vector<ui::Field> fields = targetForm(at);
    do {
        if (ui::runForm(fields) == ui::FormEnd::Escaped) return;
        platform::trim(b.targetSysop);
        platform::trim(b.targetAddress);
        fido::completeAddress(b.targetAddress, platform::trimmed(settings::config().ownAddress));
        ui::drawFields(fields);
    } while (!targetSettled());
}

void enterRequestTarget() {
    const ui::WindowId window = ui::openWindow(10, 8, 15, 60, ui::kDialogFrame);
    ui::setTitle("[ Request from: ]", ui::Align::Right, ui::kAttrTitle);
    ui::print("\n Address   :");
    ui::print("\n Sysop Name:");
    const TargetFields fields{1, 13, 19, 2, 13, 33};
    targetEntryLoop(fields);
    platform::trim(theBuffer.targetAddress);
    ui::drawFields(targetForm(fields));
    ui::closeWindow(window);
}

}  // namespace request
