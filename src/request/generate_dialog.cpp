#include "request/generate_dialog.h"

#include <algorithm>
#include <cinttypes>
#include <cstdio>

#include "fido/subjects.h"
#include "netmail/outbound.h"
#include "netmail/request_log.h"
#include "netmail/request_writer.h"
#include "netmail/thanks_rescan.h"
#include "nodelist/request_flags.h"
#include "platform/speaker.h"
#include "platform/text.h"
#include "request/target_entry.h"
#include "ui/boxes.h"
#include "ui/child_run.h"
#include "ui/form.h"
#include "ui/palette.h"
#include "ui/screen.h"
#include "ui/window.h"

namespace request {

namespace {

constexpr int kReviewRows = 20;
constexpr int kReviewWidth = 12;
constexpr std::size_t kPasswordShown = 21;
constexpr int kProgressRow = 8;
constexpr int kNodelistRow = 7;
constexpr int kValueCol = 16;    // under the target's values
constexpr int kValueWidth = 33;  // to the window's right edge

std::string format(const char* pattern, int64_t value) {
    char text[32];
    std::snprintf(text, sizeof text, pattern, value);
    return text;
}

// Prints in the value colour at the window cursor.
void printValue(std::string_view text) {
    ui::printAt(ui::cursorRowIn(), ui::cursorColIn(), ui::kAttrValue, text);
}

void showError(const netmail::WriteResult& result) { ui::errorBox(result.failure, result.remedy); }

// "Writing message: 2.msg" on the dialog's progress row.
void showMessageProgress(long number) {
    ui::gotoRC(kProgressRow, 1);
    ui::clearToEol();
    ui::printAt(kProgressRow, 1, ui::kAttrNormal, " Writing message: ");
    ui::printAt(kProgressRow, ui::cursorColIn(), ui::kAttrProgressName,
                std::to_string(number) + ".msg");
}

void showBusyWait(const std::string& address) {
    ui::gotoRC(kProgressRow, 1);
    ui::clearToEol();
    ui::printAt(kProgressRow, 1, ui::kAttrNormal, " " + address + " is in use - waiting...");
    ui::present();
}

void showCounts(const RequestBuffer& b, int baud) {
    ui::print("\n Files: ");
    printValue(b.count() > 0 ? format("%" PRId64, b.count()) : "Unable to count files!");
    ui::printAt(3, 0, ui::textAttr(),
                " Bytes:            Time at " + format("%" PRId64, baud) + ":");
    if (b.totalBytes > 0) {
        ui::printAt(3, 8, ui::kAttrValue, format("%" PRId64, b.totalBytes));
        ui::printAt(3, 33, ui::kAttrValue, transferTimeText(b.totalBytes, baud));
    } else {
        ui::printAt(3, 8, ui::kAttrValue, "Don't know - be careful!");
    }
}

void showTarget(const RequestBuffer& b, int col) {
    for (int row : {5, 6}) {
        ui::gotoRC(row, col);
        ui::clearToEol();
    }
    ui::printAt(5, col, ui::kAttrValue, b.targetAddress);
    ui::printAt(6, col, ui::kAttrValue, b.targetSysop);
}

// How wide the password beside each name is shown; 0 when none has one.
int passwordColumns(const RequestBuffer& b) {
    std::size_t widest = 0;
    for (const fido::RequestedName& entry : b.entries) {
        if (!entry.password.empty()) widest = std::max(widest, entry.password.size() + 2);
    }
    return static_cast<int>(std::min(widest, kPasswordShown + 2));
}

// The names in edit fields, 20 to a column, each with the password it was
// picked with beside it; a name emptied here is dropped.
void reviewNames(RequestBuffer& b) {
    if (b.count() == 0) return;
    const int column = kReviewWidth + passwordColumns(b) + 1;
    const int right = b.count() > kReviewRows ? 2 * column + 1 : column;
    const ui::WindowId window = ui::openWindow(0, 0, kReviewRows + 1, right, ui::kDialogFrame);
    std::vector<ui::Field> fields;
    for (int i = 0; i < b.count(); ++i) {
        const int row = i % kReviewRows;
        const int col = (i / kReviewRows) * column;
        fido::RequestedName& entry = b.entries[static_cast<std::size_t>(i)];
        if (!entry.password.empty()) {
            ui::printAt(row, col + kReviewWidth, ui::textAttr(),
                        " !" + entry.password.substr(0, kPasswordShown));
        }
        fields.push_back(ui::Field{.row = row,
                                   .col = col,
                                   .value = &entry.name,
                                   .width = kReviewWidth,
                                   .upperCase = true});
    }
    ui::runForm(fields);
    ui::closeWindow(window);
    for (fido::RequestedName& entry : b.entries) entry.name = fido::requestableName(entry.name);
    std::erase_if(b.entries, [](const fido::RequestedName& entry) { return entry.name.empty(); });
}

// The interpreter runs the rescan command on the plain terminal; a command
// that says it failed is told.
void rescan(RequestRoad& road) {
    const settings::Config& config = road.settings.config;
    const netmail::RescanResult result =
        netmail::runRescanCommand(config, [](const std::string& command) {
            return ui::runChild({.start = [&command] { return platform::runCommand(command); }});
        });
    netmail::logRescan(road.log, config, result);
    if (result.failed()) {
        ui::errorBox(netmail::rescanFailure(result), netmail::rescanRemedy(config));
    }
}

// Writes one message per subject. False at the first one that could not be
// written: the buffer then keeps what was not written, and the mailer is
// still told of the messages that were.
bool writeSubjects(RequestRoad& road, const netmail::Sender& from,
                   const fido::RequestTarget& target) {
    RequestBuffer& b = road.buffer;
    const std::vector<fido::Subject> subjects = fido::packSubjects(b.names());
    std::size_t written = 0;
    std::size_t namesWritten = 0;
    for (; written < subjects.size(); ++written) {
        const netmail::WriteResult result = netmail::storeRequestMessage(
            from, subjects[written].text, target, showMessageProgress);
        if (!result.written()) {
            showError(result);
            break;
        }
        netmail::logWritten(road.log, result);
        namesWritten += subjects[written].nameCount;
    }
    b.dropSent(namesWritten);
    if (written == subjects.size()) return true;
    if (written > 0) {
        ui::messageBox(std::to_string(written) + " of " + std::to_string(subjects.size()) +
                           " request messages were written.",
                       "The other files stay in the buffer.");
        rescan(road);
    }
    return false;
}

// binkd reads no stored messages: the whole request goes into its outbound
// in one step, or nothing does and the buffer stays as it is.
bool putIntoOutbound(RequestRoad& road, const netmail::Sender& from,
                     const fido::RequestTarget& target) {
    const std::string address = fido::formatAddress(target.address);
    const netmail::WriteResult result = netmail::storeRequestInOutbound(
        from, {target, road.buffer.names()}, road.busyWait, [&address] { showBusyWait(address); });
    if (!result.written()) {
        showError(result);
        return false;
    }
    netmail::logWritten(road.log, result);
    // The request stands even when its thanks could not be written.
    const netmail::WriteResult thanks = netmail::storeThanksMessage(from, target);
    netmail::logWritten(road.log, thanks);
    if (!thanks.written()) showError(thanks);
    return true;
}

// The target as the form left it, parsed once for the writers.
std::optional<fido::RequestTarget> targetOf(const RequestBuffer& b) {
    const std::optional<fido::NodeAddress> address =
        fido::parseFullAddress(platform::trimmed(b.targetAddress));
    if (!address) return std::nullopt;
    return fido::RequestTarget{*address, platform::trimmed(b.targetSysop)};
}

// The system name and place of the node in the nodelist, on the dialog's
// free row; the row stays empty for a node the list lacks.
void showNodelistEntry(const nodelist::NodelistIndex& index, const fido::NodeAddress& node) {
    ui::gotoRC(kNodelistRow, 0);
    ui::clearToEol();
    const std::optional<std::size_t> at = index.find(node);
    if (!at) return;
    std::string entry = index.systemName(*at) + ", " + index.place(*at);
    entry.resize(std::min<std::size_t>(entry.size(), kValueWidth));
    ui::printAt(kNodelistRow, 0, ui::textAttr(), " System/Place:");
    ui::printAt(kNodelistRow, kValueCol, ui::kAttrValue, entry);
}

// The nodelist's word on the target, its entry shown; nothing without a
// nodelist or a target.
std::optional<nodelist::RequestCheck> checkInNodelist(const userlist::UserList& users,
                                                      const std::optional<fido::RequestTarget>& target) {
    if (!users.nodelist || !target) return std::nullopt;
    const nodelist::NodelistIndex& index = users.nodelist->index;
    nodelist::RequestCheck check = nodelist::checkRequestTarget(index, target->address);
    showNodelistEntry(index, check.node);
    return check;
}

// A node that takes no requests is requested from only when the operator
// says so.
bool requestAnyway(const std::optional<nodelist::RequestCheck>& check) {
    if (!check || check->question.empty()) return true;
    const std::string question = check->question + " ";
    const int width = static_cast<int>(question.size()) + 5;
    return ui::questionBox(question, false,
                           {.row = 16, .col = std::max(0, (ui::kScreenCols - width) / 2)});
}

// Asks, and sends on yes. The outcome, with the dialog's window still open.
DialogOutcome confirmAndSend(RequestRoad& road) {
    const settings::Config& config = road.settings.config;
    RequestBuffer& b = road.buffer;
    const std::optional<fido::RequestTarget> target = targetOf(b);
    const std::optional<nodelist::RequestCheck> check = checkInNodelist(road.users, target);
    ui::gotoRC(kProgressRow, 1);
    if (ui::askYesNo("Edit / review files - [y,N] ", false)) reviewNames(b);
    if (!requestAnyway(check)) return DialogOutcome::Declined;
    const bool outbound = settings::usesOutbound(config);
    const char* question =
        outbound ? "Put request into outbound - [Y,n] " : "Generate request msg - [Y,n] ";
    if (!ui::questionBox(question, true, {.row = 16, .col = 23})) return DialogOutcome::Declined;
    const std::optional<netmail::Sender> from = netmail::senderOf(
        config, netmail::thanksTemplatePath(road.settings.path), road.numbers);
    if (!from || !target) {
        showError(netmail::badRequestParameters());
        return DialogOutcome::Neither;
    }
    netmail::logRequest(road.log, {*target, b.names()});
    if (!(outbound ? putIntoOutbound(road, *from, *target) : writeSubjects(road, *from, *target))) {
        return DialogOutcome::Neither;
    }
    ui::gotoRC(kProgressRow, 1);
    ui::clearToEol();
    const std::string report =
        " Request for " + fido::formatAddress(target->address) + " put into the outbound";
    ui::print(outbound ? report : " Request(s) succesfully generated!");
    rescan(road);
    clearRequestBuffer(b);
    return DialogOutcome::Generated;
}

DialogOutcome runDialog(RequestRoad& road, DialogEntry entry) {
    RequestBuffer& b = road.buffer;
    const ui::WindowId window = ui::openWindow(6, 14, 16, 64, ui::kDialogFrame);
    ui::setBottomText(b.listTitle, 2, ui::kAttrTitle);
    ui::setTitle("[ Generate Request ]", ui::Align::Right, ui::kAttrTitle);
    showCounts(b, road.settings.config.baudRate);
    ui::gotoRC(5, 0);
    ui::print(" From Address: \n");
    ui::print(" Sysop's Name: ");
    showTarget(b, 16);
    if (b.targetSysop.empty() || b.targetAddress.empty() || entry == DialogEntry::EditBuffer ||
        entry == DialogEntry::EditMessage) {
        targetEntryLoop(road, TargetFields{5, 15, 19, 6, 15, 32});
        showTarget(b, 15);
    }
    platform::trim(b.targetSysop);
    const DialogOutcome outcome =
        b.targetSysop.empty() ? DialogOutcome::Neither : confirmAndSend(road);
    ui::closeWindow(window);
    return outcome;
}

// Request > Send msg with nothing held: the names typed by hand, for this
// request only.
DialogOutcome askFilesText(RequestRoad& road) {
    platform::beep();
    const ui::WindowId window = ui::openWindow(8, 5, 10, 71, ui::kDialogFrame);
    ui::print(" Files to request:");
    std::string typed;
    ui::editField({.row = 0, .col = 19, .value = &typed, .width = 42, .upperCase = true});
    ui::closeWindow(window);
    road.buffer.typed = fido::splitRequestWords(typed);
    if (road.buffer.typed.empty()) return DialogOutcome::Neither;
    const DialogOutcome outcome = runDialog(road, DialogEntry::SendMsg);
    road.buffer.typed.clear();
    return outcome;
}

}  // namespace

DialogOutcome generateRequestDialog(RequestRoad& road, DialogEntry entry) {
    if (road.buffer.empty()) {
        return entry == DialogEntry::SendMsg ? askFilesText(road) : DialogOutcome::Neither;
    }
    return runDialog(road, entry);
}

std::optional<int64_t> estimateTransferTime(int64_t totalBytes, int baudRate) {
    if (baudRate <= 0) return std::nullopt;
    return totalBytes * 8 / baudRate;
}

std::string transferTimeText(int64_t totalBytes, int baudRate) {
    const std::optional<int64_t> seconds = estimateTransferTime(totalBytes, baudRate);
    if (!seconds) return " unknown speed";
    char text[40];
    std::snprintf(text, sizeof text, " %" PRId64 ".%.2" PRId64 " min", *seconds / 60,
                  *seconds % 60);
    return text;
}

}  // namespace request
