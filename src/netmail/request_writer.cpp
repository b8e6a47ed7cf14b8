#include "netmail/request_writer.h"

#include <algorithm>
#include <cstdio>
#include <string_view>

#include "fido/node_address.h"
#include "fido/stored_message.h"
#include "netmail/thanks_rescan.h"
#include "platform/directory.h"
#include "platform/files.h"
#include "platform/temp_files.h"
#include "platform/text.h"
#include "platform/words.h"
#include "settings/config.h"
#include "ui/boxes.h"
#include "ui/palette.h"
#include "ui/window.h"

namespace netmail {

namespace {

constexpr const char* kThanksSubject = "Thanks for the files";
constexpr long kHighestNumber = 999'999'999;
constexpr int kProgressRow = 8;

long lastNumber = 0;
uint32_t lastSerial = 0;

void showProgress(long number) {
    if (ui::activeWindow() == ui::kNoWindow) return;
    ui::gotoRC(kProgressRow, 1);
    ui::clearToEol();
    ui::printAt(kProgressRow, 1, ui::kAttrNormal, " Writing message: ");
    ui::printAt(kProgressRow, ui::cursorColIn(), ui::kAttrProgressName,
                std::to_string(number) + ".msg");
}

// A message in the making has a temporary name of ours (platform/temp_files.h):
// no "*.msg" listing matches it, so no tosser sees it half-written, and the
// process in the name tells whether its writer is still at work.

// Makes our own temporary file; a stale one (or whatever lies under its name)
// is removed first, never followed.
bool createTemporary(platform::BinaryFile& file, const std::string& path) {
    if (file.open(path, platform::OpenMode::CreateNew)) return true;
    return platform::removeFile(path) && file.open(path, platform::OpenMode::CreateNew);
}

// Renames the complete message to its number; a number taken meanwhile makes
// it move on. The path it got, or empty when it could not be renamed.
std::string publish(const std::string& temporary, long number) {
    const std::string& directory = settings::config().netmailPath;
    for (;;) {
        const std::string target = platform::joinPath(directory, std::to_string(number) + ".msg");
        if (!platform::fileExists(target) && platform::renameFile(temporary, target)) return target;
        if (!platform::fileExists(target)) return {};
        number = nextMessageNumber();
        showProgress(number);
    }
}

}  // namespace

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

void resetMessageNumbers() {
    lastNumber = 0;
    lastSerial = 0;
}

uint32_t nextMsgidSerial() {
    const uint32_t fromClock = static_cast<uint32_t>(platform::secondsSince1970());
    lastSerial = fromClock > lastSerial ? fromClock : lastSerial + 1;
    return lastSerial;
}

namespace {

// One stored message to the target, as the next number.
WriteResult storeMessage(const std::string& subject, const RequestTarget& target,
                         fido::StatusFlags attributes, std::string text) {
    settings::Config& c = settings::config();
    const platform::ClockTime now = platform::now();
    platform::trim(c.ownAddress);
    const std::string targetAddress = platform::trimmed(target.address);
    if (c.netmailPath.empty()) return {{}, "No netmailpath defined", "Cannot generate requests!"};
    // An address that is not whole would send the request to a node 0.
    if (!fido::isFullAddress(c.ownAddress) || !fido::isFullAddress(targetAddress) ||
        c.sysopName.empty() || target.sysop.empty()) {
        return {{}, "Cannot generate request file!!", "Check your request parameters!"};
    }
    if (lastNumber == 0) platform::removeStaleTempFiles(c.netmailPath);
    const long number = nextMessageNumber();
    const std::string temporary = platform::temporaryPath(c.netmailPath, "");
    const platform::TempFileGuard inProgress(temporary);  // before it exists: gone on any way out
    platform::BinaryFile file;
    if (!createTemporary(file, temporary)) {
        return {{}, "Could not open msg!", "Fatal error - ABORTING!"};
    }
    showProgress(number);
    fido::RequestMessage message;
    message.fromName = c.sysopName;
    message.toName = target.sysop;
    message.subject = subject;
    message.ownAddress = c.ownAddress;
    message.targetAddress = targetAddress;
    message.attributes = attributes;
    message.written = now;
    message.msgidSerial = nextMsgidSerial();
    message.thanksText = std::move(text);
    const std::vector<uint8_t> bytes = fido::encodeRequestMessage(message);
    bool written = file.write(bytes.data(), bytes.size());
    written = file.close() && written;
    std::string path;
    if (!written || (path = publish(temporary, number)).empty()) {
        platform::removeFile(temporary);
        return {{}, "Could not write msg!", "The message was not written!"};
    }
    touchRescanSemaphore();
    markRescanPending();
    return {{path}, {}, {}};
}

bool shown(const WriteResult& result) {
    if (!result.written()) ui::errorBox(result.failure, result.remedy);
    return result.written();
}

}  // namespace

WriteResult storeRequestMessage(const std::string& subject, const RequestTarget& target) {
    return storeMessage(subject, target, settings::config().statusFlags,
                        thanksText(thanksValuesFor(target)));
}

bool writeRequestMessage(const std::string& subject, const RequestTarget& target) {
    return shown(storeRequestMessage(subject, target));
}

WriteResult storeThanksMessage(const RequestTarget& target) {
    const settings::Config& c = settings::config();
    std::string text = thanksText(thanksValuesFor(target));
    if (text.empty() || c.netmailPath.empty()) return {};
    // An ordinary netmail: with the file-request bit a tosser would take it
    // for a second request.
    return storeMessage(kThanksSubject, target, c.statusFlags & ~fido::kFlagFileRequest,
                        std::move(text));
}

bool writeThanksMessage(const RequestTarget& target) { return shown(storeThanksMessage(target)); }

}  // namespace netmail
