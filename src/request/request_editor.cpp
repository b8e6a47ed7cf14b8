#include "request/request_editor.h"

#include <algorithm>
#include <new>
#include <optional>
#include <string>
#include <vector>

#include "fido/node_address.h"
#include "fido/stored_message.h"
#include "netmail/outbound.h"
#include "netmail/outbound_listing.h"
#include "platform/directory.h"
#include "platform/files.h"
#include "platform/input_file.h"
#include "platform/text.h"
#include "request/generate_dialog.h"
#include "request/request_buffer.h"
#include "settings/config.h"
#include "ui/boxes.h"
#include "ui/picklist.h"

namespace request {

namespace {

constexpr int kListTop = 3;
constexpr int kListLeft = 10;
constexpr int kListBottom = 22;  // above the key help on rows 23 and 24; more scroll
constexpr std::size_t kNameColumns = 7;
constexpr std::size_t kSubjectShown = 20;
constexpr std::size_t kRequestLineShown = 60;
// A request message is a few hundred bytes; its kludges stand at the start.
constexpr std::size_t kReadLimit = 64 * 1024;


struct WaitingMessage {
    std::string fileName;        // as spelled in the directory
    std::vector<uint8_t> bytes;  // as read when it was listed
    std::string line;            // as the list shows it
    long number = 0;             // the number in its name
};

std::string messagePath(const RequestRoad& road, const std::string& fileName) {
    return platform::joinPath(road.settings.config.netmailPath, fileName);
}

// Regular files only: a FIFO named like a message never stops the editor.
bool readMessageBytes(const std::string& path, std::vector<uint8_t>& bytes) {
    platform::InputFile file;
    if (!file.open(path)) return false;
    bytes.resize(kReadLimit);
    bytes.resize(file.readAt(0, bytes.data(), bytes.size()));
    return true;
}

std::string displayLine(const std::string& fileName, const fido::StoredMessage& m) {
    std::string name = platform::toUpperAscii(fileName);
    if (name.size() < kNameColumns) name.insert(0, kNameColumns - name.size(), ' ');
    return name + "  RQ FROM: " + m.toName + " FILES: " + m.subject.substr(0, kSubjectShown) + " ";
}

bool isWaitingRequest(const fido::StoredMessage& message) {
    return message.isFileRequest() && (message.attributes & fido::kFlagSent) == 0;
}

std::vector<WaitingMessage> scanWaitingMessages(const RequestRoad& road) {
    std::vector<WaitingMessage> waiting;
    const std::string& directory = road.settings.config.netmailPath;
    // An empty path would list wherever the program happens to stand.
    if (directory.empty()) return waiting;
    for (const platform::DirEntry& entry : platform::listDirectory(directory, "*.msg")) {
        if (entry.isDirectory) continue;
        WaitingMessage w{entry.name, {}, {}, platform::leadingNumber(entry.name)};
        if (!readMessageBytes(messagePath(road, entry.name), w.bytes)) continue;
        const std::optional<fido::StoredMessage> message = fido::decodeStoredMessage(w.bytes);
        if (!message || !isWaitingRequest(*message)) continue;
        w.line = displayLine(entry.name, *message);
        waiting.push_back(std::move(w));
    }
    std::stable_sort(waiting.begin(), waiting.end(),
                     [](const WaitingMessage& a, const WaitingMessage& b) { return a.number < b.number; });
    return waiting;
}

// The listed message itself, or none when it is gone or no longer the one
// listed (sent by the mailer, its number taken by a new message).
std::optional<fido::StoredMessage> listedMessage(const RequestRoad& road,
                                                const WaitingMessage& w) {
    std::vector<uint8_t> bytes;
    if (!readMessageBytes(messagePath(road, w.fileName), bytes) || bytes != w.bytes) {
        return std::nullopt;
    }
    return fido::decodeStoredMessage(bytes);
}

// Deletes the listed message and nothing else: whatever holds its name now
// is another program's. True when it was deleted.
bool deleteListedMessage(const RequestRoad& road, const WaitingMessage& w) {
    const std::string name = platform::toUpperAscii(w.fileName);
    if (!listedMessage(road, w)) {
        ui::errorBox(name + " was not deleted!", "It changed or went since it was listed");
        return false;
    }
    if (!platform::removeFile(messagePath(road, w.fileName))) {
        ui::errorBox("Could not delete " + name + "!", "Please delete it by hand");
        return false;
    }
    return true;
}

// The subject's words become names, each with the password word that
// followed it; a long word is kept whole, as cutting it would change the
// request.
void loadIntoBuffer(RequestRoad& road, const fido::StoredMessage& m) {
    RequestBuffer& b = road.buffer;
    emptyRequestBuffer(b);
    b.targetSysop = m.toName;
    const uint16_t ownZone = fido::parseNodeAddress(road.settings.config.ownAddress).zone;
    b.targetAddress = fido::formatAddress(fido::destinationAddress(m, ownZone));
    for (const fido::RequestedName& name : fido::splitRequestWords(m.subject)) {
        appendRequestEntry(b, name, 0);
    }
}

void resendMessage(RequestRoad& road, const WaitingMessage& w) {
    const std::optional<fido::StoredMessage> message = listedMessage(road, w);
    if (!message) {
        ui::errorBox(platform::toUpperAscii(w.fileName) + " is no longer there!",
                     "The mailer may have sent it meanwhile");
        clearRequestBuffer(road.buffer);
        return;
    }
    loadIntoBuffer(road, *message);
    switch (generateRequestDialog(road, DialogEntry::EditMessage)) {
        case DialogOutcome::Generated:
            deleteListedMessage(road, w);
            break;
        case DialogOutcome::Declined:
            clearRequestBuffer(road.buffer);
            break;
        case DialogOutcome::Neither:
            break;  // the buffer keeps what the dialog left, for Edit > Buffer
    }
}

// With binkd the requests wait in its outbound as ".req" files.
std::vector<netmail::WaitingRequest> scanOutbound(const RequestRoad& road) {
    const settings::Config& config = road.settings.config;
    const std::string outbound = platform::trimmed(config.outboundPath);
    if (!settings::usesOutbound(config) || outbound.empty()) return {};
    return netmail::listWaitingRequests(outbound, fido::parseNodeAddress(config.ownAddress).zone);
}

std::string requestFileLine(const netmail::WaitingRequest& request) {
    return " " + netmail::waitingLine(request).substr(0, kRequestLineShown) + " ";
}

// Removes the listed ".req" (and the poll made for it) under the node's busy
// flag. True when it went.
bool deleteRequestFile(RequestRoad& road, const netmail::WaitingRequest& listed) {
    const std::string address = fido::formatAddress(listed.node);
    std::vector<std::string> removed;
    switch (netmail::removeWaitingRequest(listed, road.busyWait, removed)) {
        case netmail::RemovalResult::Removed:
            for (const std::string& path : removed) {
                road.log.write(platform::LogMark::Event, "removed " + path);
            }
            return true;
        case netmail::RemovalResult::Changed:
            ui::errorBox("The request for " + address + " was not deleted!",
                         "It changed or went since it was listed");
            return false;
        case netmail::RemovalResult::Busy:
            ui::errorBox("The outbound of " + address + " is in use!",
                         "Nothing deleted - try again later.");
            return false;
        case netmail::RemovalResult::Failed:
            break;
    }
    ui::errorBox("Could not delete the request for " + address + "!", "Please delete it by hand");
    return false;
}

// Deletes the entry under the bar: a message, or a ".req" after them.
bool deleteEntry(RequestRoad& road, const std::vector<WaitingMessage>& messages,
                 const std::vector<netmail::WaitingRequest>& files, std::size_t index) {
    if (index < messages.size()) return deleteListedMessage(road, messages[index]);
    return deleteRequestFile(road, files[index - messages.size()]);
}

}  // namespace

void editWaitingRequests(RequestRoad& road) {
    std::vector<WaitingMessage> waiting;
    std::vector<netmail::WaitingRequest> files;
    try {
        waiting = scanWaitingMessages(road);
        files = scanOutbound(road);
    } catch (const std::bad_alloc&) {
        ui::errorBox("Not enough memory to edit filerequests", "Delete or send some");
        return;
    }
    if (waiting.empty() && files.empty()) {
        ui::errorBox("No filerequest messages found", "");
        clearRequestBuffer(road.buffer);
        return;
    }
    ui::PickList list;
    for (const WaitingMessage& w : waiting) list.entries.push_back(w.line);
    for (const netmail::WaitingRequest& file : files) list.entries.push_back(requestFileLine(file));
    list.top = kListTop;
    list.left = kListLeft;
    list.maxBottom = kListBottom;
    list.allowDelete = true;
    list.help = ui::selectDeleteExitHelp();
    const ui::PickResult picked = ui::runPickList(list);
    switch (picked.end) {
        case ui::PickEnd::Escaped:
            clearRequestBuffer(road.buffer);
            break;
        case ui::PickEnd::Deleted:
            // Only a request that went is followed by the cleared buffer's notice.
            if (deleteEntry(road, waiting, files, static_cast<std::size_t>(picked.index))) {
                clearRequestBuffer(road.buffer);
            } else {
                emptyRequestBuffer(road.buffer);
            }
            break;
        case ui::PickEnd::Chosen:
            // A ".req" is in the outbound already: there is nothing to send again.
            if (static_cast<std::size_t>(picked.index) < waiting.size()) {
                resendMessage(road, waiting[picked.index]);
            }
            break;
    }
}

}  // namespace request
