#include "request/generate_dialog.h"

#include <cinttypes>
#include <cstdio>

#include "netmail/request_writer.h"
#include "netmail/thanks_rescan.h"
#include "platform/speaker.h"
#include "platform/text.h"
#include "ui/palette.h"
#include "request/request_buffer.h"
#include "settings/config.h"
#include "ui/boxes.h"
#include "ui/form.h"
#include "ui/menu.h"
#include "ui/window.h"

namespace request {

namespace {

// The menu items that start the dialog in their own way.
constexpr int kTagSendMsg = 36;
constexpr int kTagEditBuffer = 41;
constexpr int kTagEditMessage = 42;

constexpr std::size_t kSubjectLimit = 70;  // a subject stays below it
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
    ui::editField(ui::Field{0, 19, &b.filesText, 42, true, {}});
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
        fields.push_back(ui::Field{row, col, &b.entries[i], kReviewWidth, true, {}});
    }
    ui::runForm(fields);
    ui::closeWindow(window);
    for (std::string& name : b.entries) platform::trim(name);
    std::erase_if(b.entries, [](const std::string& name) { return name.empty(); });
}

// Writes one message per subject. False at the first one that could not be
// written; filesText then holds what it held before.
bool writeSubjects() {
    RequestBuffer& b = requestBuffer();
    platform::trim(b.filesText);
    const std::string pending = b.filesText;
    for (const std::string& subject : packSubjects(pending, b.entries, b.requestPassword)) {
        b.filesText = subject;
        if (!netmail::writeRequestMessage()) {
            b.filesText = pending;
            return false;
        }
    }
    return true;
}

DialogOutcome runDialog(int tag) {
    RequestBuffer& b = requestBuffer();
    const ui::WindowId window = ui::openWindow(6, 14, 16, 64, ui::kDialogFrame);
    ui::setBottomText(b.listTitle, 2, ui::kAttrTitle);
    ui::setTitle("[ Generate Request ]", ui::Align::Right, ui::kAttrTitle);
    showCounts();
    ui::gotoRC(5, 0);
    ui::print(" From Address: \n");
    ui::print(" Sysop's Name: ");
    showTarget(16);
    if (b.targetSysop.empty() || b.targetAddress.empty() || tag == kTagEditBuffer ||
        tag == kTagEditMessage) {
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
    ui::QuestionBox box;
    box.row = 16;
    box.col = 23;
    if (!ui::questionBox("Generate request msg - [Y,n] ", true, box)) {
        declined = true;
        ui::closeWindow(window);
        return DialogOutcome::Declined;
    }
    if (!writeSubjects()) {
        ui::closeWindow(window);
        return DialogOutcome::Neither;
    }
    ui::gotoRC(kProgressRow, 1);
    ui::clearToEol();
    ui::print(" Request(s) succesfully generated!");
    if (netmail::rescanPending()) netmail::runRescanCommand();
    clearRequestBuffer();
    ui::closeWindow(window);
    return DialogOutcome::Generated;
}

}  // namespace

DialogOutcome generateRequestDialog() {
    declined = false;
    const RequestBuffer& b = requestBuffer();
    const int tag = ui::currentTag();
    if (b.count() == 0 && b.filesText.empty()) {
        return tag == kTagSendMsg ? askFilesText() : DialogOutcome::Neither;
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

std::vector<std::string> packSubjects(std::string_view pending,
                                      const std::vector<std::string>& names,
                                      std::string_view password) {
    std::vector<std::string> subjects;
    std::string subject = platform::trimmed(pending);
    for (const std::string& name : names) {
        const bool fits = subject.size() + name.size() + password.size() + 1 < kSubjectLimit;
        if (!fits && !subject.empty()) {
            subjects.push_back(subject);
            subject.clear();
        }
        if (!subject.empty()) subject += ' ';
        subject += name;
        subject += password;
    }
    if (!subject.empty()) subjects.push_back(subject);
    return subjects;
}

}  // namespace request
