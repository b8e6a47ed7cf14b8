#include "request/target_entry.h"

#include "fido/node_address.h"
#include "platform/text.h"
#include "request/generate_dialog.h"
#include "ui/boxes.h"
#include "ui/form.h"
#include "ui/palette.h"
#include "ui/picklist.h"
#include "ui/window.h"
#include "userlist/name_lookup.h"

namespace request {

namespace {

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
bool lookedUp(RequestRoad& road) {
    RequestBuffer& b = road.buffer;
    const settings::Config& c = road.settings.config;
    if (!road.users.usable(c)) return true;
    if (b.targetSysop.empty()) {
        return userlist::findSysopByAddress(road.users, c.ownAddress, b.targetAddress,
                                            b.targetSysop) &&
               userlist::findSysopByName(road.users, c.ownAddress, b.targetSysop,
                                         b.targetAddress, true);
    }
    if (b.targetSysop.find(' ') == std::string::npos) {
        return userlist::findSysopByName(road.users, c.ownAddress, b.targetSysop,
                                         b.targetAddress);
    }
    return true;
}

// Whether the entered target is settled. A completed target still without
// net or node would go to node 0 of some net: the operator types it again,
// also when it came from a line of the user list. Esc in the name list
// empties the target and settles it.
bool targetSettled(RequestRoad& road) {
    if (!lookedUp(road)) return false;
    const std::string& address = road.buffer.targetAddress;
    if (address.empty() || fido::parseFullAddress(address)) return true;
    refuseAddress();
    return false;
}

std::vector<ui::Field> targetForm(RequestBuffer& b, const TargetFields& at) {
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

void targetEntryLoop(RequestRoad& road, const TargetFields& at) {
    RequestBuffer& b = road.buffer;
    const std::vector<ui::Field> fields = targetForm(b, at);
    do {
        if (ui::runForm(fields) == ui::FormEnd::Escaped) return;
        platform::trim(b.targetSysop);
        platform::trim(b.targetAddress);
        fido::completeAddress(b.targetAddress, platform::trimmed(road.settings.config.ownAddress));
        ui::drawFields(fields);
    } while (!targetSettled(road));
}

void enterRequestTarget(RequestRoad& road) {
    const ui::WindowId window = ui::openWindow(10, 8, 15, 60, ui::kDialogFrame);
    ui::setTitle("[ Request from: ]", ui::Align::Right, ui::kAttrTitle);
    ui::print("\n Address   :");
    ui::print("\n Sysop Name:");
    const TargetFields fields{1, 13, 19, 2, 13, 33};
    targetEntryLoop(road, fields);
    platform::trim(road.buffer.targetAddress);
    ui::drawFields(targetForm(road.buffer, fields));
    ui::closeWindow(window);
}

void pickMagicName(RequestRoad& road) {
    ui::PickList list;
    list.entries.assign(kMagicNames.begin(), kMagicNames.end());
    list.top = 8;
    list.left = 40;
    list.bottom = 14;
    const ui::PickResult picked = ui::runPickList(list);
    if (picked.end == ui::PickEnd::Chosen) {
        addRequestEntry(road.buffer, {list.entries[picked.index], {}}, 0,
                        "Generate filerequest first!");
    }
    generateRequestDialog(road, DialogEntry::Other);
}

}  // namespace request
