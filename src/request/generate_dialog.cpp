#include "request/generate_dialog.h"

#include <cinttypes>
#include <cstdio>

#include "app/menu_tags.h"
#include "fido/subjects.h"
#include "netmail/outbound.h"
#include "netmail/request_writer.h"
#include "netmail/thanks_rescan.h"
#include "platform/speaker.h"
#include "platform/text.h"
#include "request/request_buffer.h"
#include "settings/config.h"
#include "ui/boxes.h"
#include "ui/form.h"
#include "ui/menu.h"
#include "ui/palette.h"
#include "ui/window.h"

namespace request {

namespace {

using app::MenuTag;

constexpr int kReviewRows = 20;
constexpr int kReviewWidth = 12;
constexpr int kProgressRow = 8;

bool declined = false;

std::string format(const char* pattern, int64_t value) {
    char text[32];
    std::snprintf(text, sizeof text, pattern, value);
    return text;
}

// Prints in the value colour at the window cursor.
void printValue(std::string_view text) {
    ui::printAt(ui::cursorRowIn(), ui::cursorColIn(), ui::kAttrValue, text);
}

// Request > Send msg with nothing held: one subject typed by hand.
DialogOutcome askFilesText() {
    RequestBuffer& b = requestBuffer();
    platform::beep();
    const ui::WindowId window = ui::openWindow(8, 5, 10, 71, ui::kDialogFrame);
    ui::print(" Files to request:");
    ui::editField({.row = 0, .col = 19, .value = &b.filesText, .width = 42, .upperCase = true});
    platform::trim(b.filesText);
    ui::closeWindow(window);
    if (b.filesText.empty()) return DialogOutcome::Neither;
    return generateRequestDialog();
}

void showCounts() {
    const RequestBuffer& b = requestBuffer();
    const int baud = settings::config().baudRate;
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

void showTarget(int col) {
    const RequestBuffer& b = requestBuffer();
    for (int row : {5, 6}) {
        ui::gotoRC(row, col);
        ui::clearToEol();
    }
    ui::printAt(5, col, ui::kAttrValue, b.targetAddress);
    ui::printAt(6, col, ui::kAttrValue, b.targetSysop);
}

// The names in edit fields, 20 to a column; a name emptied here is dropped.
void reviewNames() {
    RequestBuffer& b = requestBuffer();
    if (b.count() == 0) return;
    const int right = b.count() > kReviewRows ? 27 : 13;
    const ui::WindowId window = ui::openWindow(0, 0, kReviewRows + 1, right, ui::kDialogFrame);
    std::vector<ui::Field> fields;
    for (int i = 0; i < b.count(); ++i) {
        const int row = i % kReviewRows;
        const int col = (i / kReviewRows) * (kReviewWidth + 1);
        fields.push_back(ui::Field{.row = row,
                                   .col = col,
                                   .value = &b.entries[i],
                                   .width = kReviewWidth,
                                   .upperCase = true});
    }
    ui::runForm(fields);
    ui::closeWindow(window);
    for (std::string& name : b.entries) platform::trim(name);
    std::erase_if(b.entries, [](const std::string& name) { return name.empty(); });
}

// Takes what the written messages carry out of the buffer, so that a retry
// asks only for the rest.
void dropWritten(const std::vector<fido::Subject>& subjects, std::size_t written) {
    RequestBuffer& b = requestBuffer();
    if (written == 0) return;
    b.filesText.clear();
    std::size_t names = 0;
    for (std::size_t i = 0; i < written; ++i) names += subjects[i].nameCount;
    b.entries.erase(b.entries.begin(), b.entries.begin() + static_cast<std::ptrdiff_t>(names));
}

// Writes one message per subject. False at the first one that could not be
// written: the buffer then keeps what was not written, and the mailer is
// still told of the messages that were.
bool writeSubjects() {
    RequestBuffer& b = requestBuffer();
    platform::trim(b.filesText);
    const netmail::RequestTarget target{b.targetAddress, b.targetSysop};
    const std::vector<fido::Subject> subjects =
        fido::packSubjects(b.filesText, b.entries, b.requestPassword);
    std::size_t written = 0;
    while (written < subjects.size() &&
           netmail::writeRequestMessage(subjects[written].text, target)) {
        ++written;
    }
    dropWritten(subjects, written);
    if (written == subjects.size()) return true;
    if (written > 0) {
        ui::messageBox(std::to_string(written) + " of " + std::to_string(subjects.size()) +
                           " request messages were written.",
                       "The other files stay in the buffer.");
        if (netmail::rescanPending()) netmail::runRescanCommand();
    }
    return false;
}

// binkd reads no stored messages: the whole request goes into its outbound
// in one step, or nothing does and the buffer stays as it is.
bool putIntoOutbound() {
    RequestBuffer& b = requestBuffer();
    platform::trim(b.filesText);
    const netmail::RequestTarget target{b.targetAddress, b.targetSysop};
    if (!netmail::putRequestIntoOutbound(
            netmail::requestLines(b.filesText, b.entries, b.requestPassword), target)) {
        return false;
    }
    // The request stands even when its thanks could not be written.
    netmail::writeThanksMessage(target);
    return true;
}

DialogOutcome runDialog(MenuTag tag) {
    RequestBuffer& b = requestBuffer();
    const ui::WindowId window = ui::openWindow(6, 14, 16, 64, ui::kDialogFrame);
    ui::setBottomText(b.listTitle, 2, ui::kAttrTitle);
    ui::setTitle("[ Generate Request ]", ui::Align::Right, ui::kAttrTitle);
    showCounts();
    ui::gotoRC(5, 0);
    ui::print(" From Address: \n");
    ui::print(" Sysop's Name: ");
    showTarget(16);
    if (b.targetSysop.empty() || b.targetAddress.empty() || tag == MenuTag::EditBuffer ||
        tag == MenuTag::EditMessage) {
        targetEntryLoop(TargetFields{5, 15, 19, 6, 15, 32});
        showTarget(15);
    }
    platform::trim(b.targetSysop);
    if (b.targetSysop.empty()) {
        ui::closeWindow(window);
        return DialogOutcome::Neither;
    }
    ui::gotoRC(kProgressRow, 1);
    if (ui::askYesNo("Edit / review files - [y,N] ", false)) reviewNames();
    const bool outbound = settings::usesOutbound(settings::config());
    const char* question =
        outbound ? "Put request into outbound - [Y,n] " : "Generate request msg - [Y,n] ";
    if (!ui::questionBox(question, true, {.row = 16, .col = 23})) {
        declined = true;
        ui::closeWindow(window);
        return DialogOutcome::Declined;
    }
    if (!(outbound ? putIntoOutbound() : writeSubjects())) {
        ui::closeWindow(window);
        return DialogOutcome::Neither;
    }
    ui::gotoRC(kProgressRow, 1);
    ui::clearToEol();
    const std::string report =
        " Request for " + platform::trimmed(b.targetAddress) + " put into the outbound";
    ui::print(outbound ? report : " Request(s) succesfully generated!");
    if (netmail::rescanPending()) netmail::runRescanCommand();
    clearRequestBuffer();
    ui::closeWindow(window);
    return DialogOutcome::Generated;
}

}  // namespace

DialogOutcome generateRequestDialog() {
    declined = false;
    const RequestBuffer& b = requestBuffer();
    const MenuTag tag = app::menuTag(ui::currentTag());
    if (b.count() == 0 && b.filesText.empty()) {
        return tag == MenuTag::SendMsg ? askFilesText() : DialogOutcome::Neither;
    }
    return runDialog(tag);
}

bool requestDeclined() { return declined; }

void resetRequestDeclined() { declined = false; }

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
