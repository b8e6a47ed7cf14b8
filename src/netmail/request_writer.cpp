#include "netmail/request_writer.h"

#include <algorithm>
#include <cstdio>
#include <string_view>

#include "netmail/thanks_rescan.h"
#include "platform/directory.h"
#include "platform/files.h"
#include "platform/text.h"
#include "platform/words.h"
#include "request/node_address.h"
#include "request/request_buffer.h"
#include "ui/boxes.h"
#include "ui/window.h"

namespace netmail {

namespace {

constexpr std::size_t kFromOffset = 0;
constexpr std::size_t kToOffset = 36;
constexpr std::size_t kNameSize = 36;
constexpr std::size_t kSubjectOffset = 72;
constexpr std::size_t kSubjectSize = 72;
constexpr std::size_t kDateOffset = 144;
constexpr std::size_t kDateSize = 20;
constexpr std::size_t kDestNodeOffset = 166;
constexpr std::size_t kOrigNodeOffset = 168;
constexpr std::size_t kOrigNetOffset = 172;
constexpr std::size_t kDestNetOffset = 174;
constexpr std::size_t kDosDateOffset = 176;
constexpr std::size_t kDosTimeOffset = 178;
constexpr std::size_t kAttributeOffset = 186;

constexpr long kHighestNumber = 999'999'999;
constexpr uint8_t kAttrProgress = 0x07;
constexpr uint8_t kAttrFileName = 0x04;
constexpr int kProgressRow = 8;
constexpr const char* kCrLf = "\r\n";

long lastNumber = 0;

void putText(std::vector<uint8_t>& bytes, std::size_t offset, std::size_t size,
             std::string_view text) {
    const std::size_t length = std::min(text.size(), size - 1);  // the zero byte stays
    std::copy_n(text.begin(), length, bytes.begin() + offset);
}

void appendLine(std::vector<uint8_t>& bytes, std::string_view line) {
    bytes.insert(bytes.end(), line.begin(), line.end());
    bytes.insert(bytes.end(), kCrLf, kCrLf + 2);
}

std::string kludge(const char* pattern, auto... values) {
    char text[160];
    std::snprintf(text, sizeof text, pattern, values...);
    return std::string("\x01") + text;
}

void showProgress(long number) {
    if (ui::activeWindow() == ui::kNoWindow) return;
    ui::gotoRC(kProgressRow, 1);
    ui::clearToEol();
    ui::printAt(kProgressRow, 1, kAttrProgress, " Writing message: ");
    ui::printAt(kProgressRow, ui::cursorColIn(), kAttrFileName, std::to_string(number) + ".msg");
}

// Makes our own temporary file; a stale one (or whatever lies under its name)
// is removed first, never followed.
bool createTemporary(platform::BinaryFile& file, const std::string& path) {
    if (file.open(path, platform::OpenMode::CreateNew)) return true;
    return platform::removeFile(path) && file.open(path, platform::OpenMode::CreateNew);
}

// Renames the complete message to its number; a number taken meanwhile makes
// it move on.
bool publish(const std::string& temporary, long number) {
    const std::string& directory = settings::config().netmailPath;
    for (;;) {
        const std::string target = platform::joinPath(directory, std::to_string(number) + ".msg");
        if (!platform::fileExists(target) && platform::renameFile(temporary, target)) return true;
        if (!platform::fileExists(target)) return false;
        number = nextMessageNumber();
        showProgress(number);
    }
}

}  // namespace

std::string messageDateText(const platform::ClockTime& t) {
    static const char* const kMonths[] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                          "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
    const int month = std::clamp(t.month, 1, 12);
    char text[48];
    // The day has two digits, a leading zero for days 1 to 9.
    std::snprintf(text, sizeof text, "%02d %s %02d  %02d:%02d:%02d", t.day, kMonths[month - 1],
                  t.year % 100, t.hour, t.minute, t.second);
    return text;
}

std::vector<uint8_t> encodeRequestMessage(const RequestMessage& m) {
    const request::NodeAddress target = request::parseNodeAddress(m.targetAddress);
    const request::NodeAddress own = request::parseNodeAddress(m.ownAddress);

    std::vector<uint8_t> bytes(kHeaderSize, 0);
    putText(bytes, kFromOffset, kNameSize, m.fromName);
    putText(bytes, kToOffset, kNameSize, m.toName);
    putText(bytes, kSubjectOffset, kSubjectSize, m.subject);
    putText(bytes, kDateOffset, kDateSize, messageDateText(m.written));
    platform::putWord(bytes, kDestNodeOffset, static_cast<uint16_t>(target.node));
    platform::putWord(bytes, kOrigNodeOffset, static_cast<uint16_t>(own.node));
    platform::putWord(bytes, kOrigNetOffset, static_cast<uint16_t>(own.net));
    platform::putWord(bytes, kDestNetOffset, static_cast<uint16_t>(target.net));
    platform::putWord(bytes, kDosDateOffset, platform::dosDate(m.written));
    platform::putWord(bytes, kDosTimeOffset, platform::dosTime(m.written));
    platform::putWord(bytes, kAttributeOffset, m.attributes);

    if (target.zone != own.zone) {
        appendLine(bytes, kludge("INTL %s %s", target.text3d.c_str(), own.text3d.c_str()));
    }
    if (target.point > 0) appendLine(bytes, kludge("TOPT %d", target.point));
    if (own.point > 0) appendLine(bytes, kludge("FMPT %d", own.point));
    appendLine(bytes, kludge("MSGID: %s %xd%xd%xd", m.ownAddress.c_str(), m.written.hour,
                             m.written.second, m.written.hundredths));
    appendLine(bytes, kludge("Sucking done by %s", kProgramVersion));
    bytes.insert(bytes.end(), m.thanksText.begin(), m.thanksText.end());
    appendLine(bytes, "");
    return bytes;
}

long nextMessageNumber() {
    long highest = 0;
    for (const platform::DirEntry& entry :
         platform::listDirectory(settings::config().netmailPath, "*.msg")) {
        if (entry.isDirectory) continue;
        std::string stem = entry.name;
        const std::size_t dot = stem.find(".msg");
        if (dot != std::string::npos) stem.erase(dot, 4);
        highest = std::max(highest, std::clamp(platform::leadingNumber(stem), 0L, kHighestNumber));
    }
    // 1.msg is the highwater mark of *.msg tossers: the first request is 2.msg.
    long number = std::max(highest + 1, 2L);
    if (number <= lastNumber) number = lastNumber + 1;
    lastNumber = number;
    return number;
}

long lastMessageNumber() { return lastNumber; }

void resetMessageNumbers() { lastNumber = 0; }

bool writeRequestMessage() {
    request::RequestBuffer& b = request::requestBuffer();
    settings::Config& c = settings::config();
    const platform::ClockTime now = platform::now();
    platform::trim(b.targetAddress);
    platform::trim(c.ownAddress);
    if (c.netmailPath.empty()) {
        ui::errorBox("No netmailpath defined", "Cannot generate requests!");
        return false;
    }
    if (c.ownAddress.empty() || b.targetAddress.empty() || c.sysopName.empty() ||
        b.targetSysop.empty()) {
        ui::errorBox("Cannot generate request file!!", "Check your request parameters!");
        return false;
    }
    const long number = nextMessageNumber();
    // A name no "*.msg" listing matches, so no tosser sees a half-written message.
    const std::string temporary =
        platform::joinPath(c.netmailPath, ".varo-" + std::to_string(number) + ".tmp");
    platform::BinaryFile file;
    if (!createTemporary(file, temporary)) {
        ui::errorBox("Could not open msg!", "Fatal error - ABORTING!");
        return false;
    }
    showProgress(number);
    RequestMessage message;
    message.fromName = c.sysopName;
    message.toName = b.targetSysop;
    message.subject = b.filesText;
    message.ownAddress = c.ownAddress;
    message.targetAddress = b.targetAddress;
    message.attributes = c.statusFlags;
    message.written = now;
    message.thanksText = thanksText();
    const std::vector<uint8_t> bytes = encodeRequestMessage(message);
    bool written = file.write(bytes.data(), bytes.size());
    written = file.close() && written;
    if (!written || !publish(temporary, number)) {
        platform::removeFile(temporary);
        ui::errorBox("Could not write msg!", "The message was not written!");
        return false;
    }
    touchRescanSemaphore();
    markRescanPending();
    b.filesText.clear();
    return true;
}

}  // namespace netmail
