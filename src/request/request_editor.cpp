#include "request/request_editor.h"

#include <new>
#include <optional>
#include <string>
#include <vector>

#include "fido/node_address.h"
#include "fido/stored_message.h"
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
constexpr int kListBottom = 24;  // room for 20 lines; more scroll
constexpr std::size_t kNameColumns = 7;
constexpr std::size_t kSubjectShown = 20;
// A request message is a few hundred bytes; its kludges stand at the start.
constexpr std::size_t kReadLimit = 64 * 1024;

struct WaitingMessage {
    std::string fileName;        // as spelled in the directory
    std::vector<uint8_t> bytes;  // as read when it was listed
    std::string line;            // as the list shows it
};

std::string messagePath(const std::string& fileName) {
    return platform::joinPath(settings::config().netmailPath, fileName);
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

std::vector<WaitingMessage> scanWaitingMessages() {
    std::vector<WaitingMessage> waiting;
    const std::string& directory = settings::config().netmailPath;
    // An empty path would list wherever the program happens to stand.
    if (directory.empty()) return waiting;
    for (const platform::DirEntry& entry : platform::listDirectory(directory, "*.msg")) {
        if (entry.isDirectory) continue;
        WaitingMessage w{entry.name, {}, {}};
        if (!readMessageBytes(messagePath(entry.name), w.bytes)) continue;
        const std::optional<fido::StoredMessage> message = fido::decodeStoredMessage(w.bytes);
        if (!message || !message->isFileRequest()) continue;
        w.line = displayLine(entry.name, *message);
        waiting.push_back(std::move(w));
    }
    return waiting;
}

// The listed message itself, or none when it is gone or no longer the one
// listed (sent by the mailer, its number taken by a new message).
std::optional<fido::StoredMessage> listedMessage(const WaitingMessage& w) {
    std::vector<uint8_t> bytes;
    if (!readMessageBytes(messagePath(w.fileName), bytes) || bytes != w.bytes) {
        return std::nullopt;
    }
    return fido::decodeStoredMessage(bytes);
}

// Deletes the listed message and nothing else: whatever holds its name now
// is another program's.
void deleteListedMessage(const WaitingMessage& w) {
    if (!listedMessage(w)) return;
    if (!platform::removeFile(messagePath(w.fileName))) {
        ui::errorBox("Could not delete " + platform::toUpperAscii(w.fileName) + "!",
                     "Please delete it by hand");
    }
}

// The subject's words become names, a password word ("!" and the password)
// a name of its own; a long word is kept whole, as cutting it would change
// the request.
void loadIntoBuffer(const fido::StoredMessage& m) {
    RequestBuffer& b = requestBuffer();
    b.entries.clear();
    b.totalBytes = 0;
    b.listTitle.clear();
    b.targetSysop = m.toName;
    const uint16_t ownZone = fido::parseNodeAddress(settings::config().ownAddress).zone;
    b.targetAddress = fido::formatAddress(fido::destinationAddress(m, ownZone));
    b.filesText = platform::trimmed(m.subject);
    while (!b.filesText.empty()) {
        const std::size_t blank = b.filesText.find(' ');
        appendRequestEntry(b.filesText.substr(0, blank), 0);
        b.filesText.erase(0, blank);
        platform::trim(b.filesText);
    }
}

void resendMessage(const WaitingMessage& w) {
    const std::optional<fido::StoredMessage> message = listedMessage(w);
    if (!message) {
        ui::errorBox(platform::toUpperAscii(w.fileName) + " is no longer there!",
                     "The mailer may have sent it meanwhile");
        clearRequestBuffer();
        return;
    }
    loadIntoBuffer(*message);
    switch (generateRequestDialog()) {
        case DialogOutcome::Generated:
            deleteListedMessage(w);
            break;
        case DialogOutcome::Declined:
            clearRequestBuffer();
            resetRequestDeclined();
            break;
        case DialogOutcome::Neither:
            break;  // the buffer keeps what the dialog left, for Edit > Buffer
    }
}

}  // namespace

void editWaitingRequests() {
    std::vector<WaitingMessage> waiting;
    try {
        waiting = scanWaitingMessages();
    } catch (const std::bad_alloc&) {
        ui::errorBox("Not enough memory to edit filerequests", "Delete or send some");
        return;
    }
    if (waiting.empty()) {
        ui::errorBox("No filerequest messages found", "");
        clearRequestBuffer();
        return;
    }
    ui::PickList list;
    for (const WaitingMessage& w : waiting) list.entries.push_back(w.line);
    list.top = kListTop;
    list.left = kListLeft;
    list.maxBottom = kListBottom;
    list.allowDelete = true;
    list.help = ui::selectDeleteExitHelp();
    const ui::PickResult picked = ui::runPickList(list);
    switch (picked.end) {
        case ui::PickEnd::Escaped:
            clearRequestBuffer();
            break;
        case ui::PickEnd::Deleted:
            deleteListedMessage(waiting[picked.index]);
            clearRequestBuffer();
            break;
        case ui::PickEnd::Chosen:
            resendMessage(waiting[picked.index]);
            break;
    }
}

}  // namespace request
