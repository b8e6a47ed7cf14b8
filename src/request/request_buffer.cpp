#include "request/request_buffer.h"

#include "platform/speaker.h"
#include "platform/text.h"
#include "ui/palette.h"
#include "request/generate_dialog.h"
#include "request/node_address.h"
#include "ui/boxes.h"
#include "ui/form.h"
#include "ui/picklist.h"
#include "ui/window.h"

namespace request {

const std::array<const char*, 7> kMagicNames = {"VARO",     "FILES",    "NEWFILES", "ABOUT",
                                                "NODELIST", "NODEDIFF", "PRIVATE"};

namespace {

RequestBuffer theBuffer;

// Whether the entered target is settled. The user-list lookups by address
// and by name hook in here: they may send the operator back to the form.
// Without a user list there is nothing to look up.
bool targetSettled() { return true; }

std::vector<ui::Field> targetForm(const TargetFields& at) {
    RequestBuffer& b = theBuffer;
    return {ui::Field{at.addressRow, at.addressCol, &b.targetAddress, at.addressWidth, false,
                      checkAddress},
            ui::Field{at.sysopRow, at.sysopCol, &b.targetSysop, at.sysopWidth, false, {}}};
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
        completeAddress(b.targetAddress);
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
