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

namespace netmail {

namespace {

constexpr const char* kThanksSubject = "Thanks for the files";
constexpr long kHighestNumber = 999'999'999;

// A message in the making has a temporary name of ours (platform/temp_files.h):
// no "*.msg" listing matches it, so no tosser sees it half-written, and the
// process in the name tells whether its writer is still at work. Whatever
// lies under that name is removed first, never followed.
bool createTemporary(platform::BinaryFile& file, const std::string& path) {
    if (file.open(path, platform::OpenMode::CreateNew)) return true;
    return platform::removeFile(path) && file.open(path, platform::OpenMode::CreateNew);
}

// Renames the complete message to its number; a number taken meanwhile makes
// it move on. The path it got, or empty when it could not be renamed.
std::string publish(const Sender& from, const std::string& temporary, long number,
                    const MessageProgress& progress) {
    const std::string& directory = from.config.netmailPath;
    for (;;) {
        const std::string target = platform::joinPath(directory, std::to_string(number) + ".msg");
        if (!platform::fileExists(target) && platform::renameFile(temporary, target)) return target;
        if (!platform::fileExists(target)) return {};
        number = nextMessageNumber(directory, from.numbers);
        if (progress) progress(number);
    }
}

}  // namespace

long nextMessageNumber(const std::string& netmailPath, MessageNumbers& numbers) {
    long highest = 0;
    for (const platform::DirEntry& entry : platform::listDirectory(netmailPath, "*.msg")) {
        if (entry.isDirectory) continue;
        std::string stem = entry.name;
        const std::size_t dot = stem.find(".msg");
        if (dot != std::string::npos) stem.erase(dot, 4);
        highest = std::max(highest, std::clamp(platform::leadingNumber(stem), 0L, kHighestNumber));
    }
    // 1.msg is the highwater mark of *.msg tossers: the first request is 2.msg.
    long number = std::max(highest + 1, 2L);
    if (number <= numbers.last) number = numbers.last + 1;
    numbers.last = number;
    return number;
}

uint32_t nextMsgidSerial(MessageNumbers& numbers) {
    const uint32_t fromClock = static_cast<uint32_t>(platform::secondsSince1970());
    numbers.lastSerial = fromClock > numbers.lastSerial ? fromClock : numbers.lastSerial + 1;
    return numbers.lastSerial;
}

std::optional<Sender> senderOf(const settings::Config& config, std::string thanksTemplate,
                               MessageNumbers& numbers) {
    const std::optional<fido::NodeAddress> own =
        fido::parseFullAddress(platform::trimmed(config.ownAddress));
    if (!own || platform::trimmed(config.sysopName).empty()) return std::nullopt;
    return Sender{config, *own, config.statusFlags, std::move(thanksTemplate), numbers};
}

WriteResult badRequestParameters() {
    return {{}, "Cannot generate request file!!", "Check your request parameters!"};
}

namespace {

// One stored message to the target, as the next number.
WriteResult storeMessage(const Sender& from, const std::string& subject,
                         const RequestTarget& target, fido::StatusFlags attributes,
                         std::string text, const MessageProgress& progress) {
    const settings::Config& c = from.config;
    const platform::ClockTime now = platform::now();
    if (c.netmailPath.empty()) return {{}, "No netmailpath defined", "Cannot generate requests!"};
    if (target.sysop.empty()) return badRequestParameters();
    if (from.numbers.last == 0) platform::removeStaleTempFiles(c.netmailPath);
    const long number = nextMessageNumber(c.netmailPath, from.numbers);
    const std::string temporary = platform::temporaryPath(c.netmailPath, "");
    const platform::TempFileGuard inProgress(temporary);  // before it exists: gone on any way out
    platform::BinaryFile file;
    if (!createTemporary(file, temporary)) {
        return {{}, "Could not open msg!", "Fatal error - ABORTING!"};
    }
    if (progress) progress(number);
    fido::RequestMessage message;
    message.fromName = platform::trimmed(c.sysopName);
    message.toName = target.sysop;
    message.subject = subject;
    message.own = from.address;
    message.target = target.address;
    message.attributes = attributes;
    message.written = now;
    message.msgidSerial = nextMsgidSerial(from.numbers);
    message.thanksText = std::move(text);
    const std::vector<uint8_t> bytes = fido::encodeRequestMessage(message);
    bool written = file.write(bytes.data(), bytes.size());
    written = file.close() && written;
    std::string path;
    if (!written || (path = publish(from, temporary, number, progress)).empty()) {
        platform::removeFile(temporary);
        return {{}, "Could not write msg!", "The message was not written!"};
    }
    WriteResult result{{path}, {}, {}, true};
    if (std::string semaphore = touchRescanSemaphore(c); !semaphore.empty()) {
        result.files.push_back(std::move(semaphore));
    }
    return result;
}

std::string thanksFor(const Sender& from, const RequestTarget& target) {
    if (!from.config.thanksEnabled) return {};
    return thanksText(from.thanksTemplate,
                      thanksValuesFor(target, platform::trimmed(from.config.sysopName), from.address));
}

}  // namespace

WriteResult storeRequestMessage(const Sender& from, const std::string& subject,
                                const RequestTarget& target, const MessageProgress& progress) {
    return storeMessage(from, subject, target, from.flags, thanksFor(from, target), progress);
}

WriteResult storeThanksMessage(const Sender& from, const RequestTarget& target) {
    std::string text = thanksFor(from, target);
    if (text.empty() || from.config.netmailPath.empty()) return {};
    // An ordinary netmail: with the file-request bit a tosser would take it
    // for a second request.
    return storeMessage(from, kThanksSubject, target, from.flags & ~fido::kFlagFileRequest,
                        std::move(text), {});
}

}  // namespace netmail
