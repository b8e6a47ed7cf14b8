#include "netmail/outbound.h"

#include <cstdio>
#include <thread>
#include <utility>

#include "netmail/thanks_rescan.h"
#include "platform/clock.h"
#include "platform/directory.h"
#include "platform/files.h"
#include "platform/process.h"
#include "platform/temp_files.h"
#include "platform/text.h"

namespace netmail {

namespace {

constexpr std::chrono::milliseconds kBusyRetry{100};

std::string hex(const char* pattern, unsigned value) {
    char text[16];
    std::snprintf(text, sizeof text, pattern, value);
    return text;
}

// The zone directory of another zone sits beside the outbound itself.
std::string zoneDirectory(std::string_view outbound, uint16_t zone) {
    std::string base(outbound);
    while (base.size() > 1 && base.back() == '/') base.pop_back();
    return base + "." + hex("%03x", zone);
}

// The zone and point directories, made when missing (the outbound itself
// must be there) and removed again unless the request gets written, so that
// a failed write leaves the outbound as it was.
class MadeDirectories {
public:
    MadeDirectories() = default;
    MadeDirectories(const MadeDirectories&) = delete;
    MadeDirectories& operator=(const MadeDirectories&) = delete;
    ~MadeDirectories() {
        for (auto made = made_.rbegin(); made != made_.rend(); ++made) {
            platform::removeDirectory(*made);
        }
    }

    bool ensure(const std::string& path) {
        if (platform::isDirectory(path)) return true;
        if (!platform::makeDirectory(path)) return false;
        made_.push_back(path);
        return true;
    }
    void keep() { made_.clear(); }

private:
    std::vector<std::string> made_;
};

// What our own busy flag holds: our process, as binkd puts its own in its
// flags, behind a word that tells ours from every other program's.
constexpr std::string_view kFlagWord = "varo ";

std::string flagContent() {
    return std::string(kFlagWord) + std::to_string(platform::ownProcessId()) + "\n";
}

// The process of a flag of ours that was left behind; 0 for any other flag.
long flagOwner(const std::vector<uint8_t>& bytes) {
    const std::string text(bytes.begin(), bytes.end());
    if (!text.starts_with(kFlagWord)) return 0;
    return platform::digitsNumber(platform::trimmed(text.substr(kFlagWord.size())));
}

// A flag that a writer of ours left when it was killed, its process gone.
bool isStaleFlag(const std::string& path) {
    std::vector<uint8_t> bytes;
    if (!platform::readOwnFile(path, bytes)) return false;
    const long owner = flagOwner(bytes);
    return owner != 0 && owner != platform::ownProcessId() && !platform::processRuns(owner);
}

// Takes a stale flag of ours out of the way: moved to a temporary name first
// and judged there, so that a flag another writer made meanwhile is put back,
// never removed. True when one was removed.
bool removeStaleFlag(const std::string& path, const std::string& directory) {
    if (!isStaleFlag(path)) return false;
    const std::string taken = platform::temporaryPath(directory, "bsy");
    platform::TempFileGuard guard(taken);  // removes it unless it goes back
    if (!platform::renameFile(path, taken)) return false;
    if (isStaleFlag(taken)) return true;
    if (platform::renameFile(taken, path)) guard.release();
    return false;
}

// The node's own ".bsy", held while the outbound of the node is written and
// removed on every way out, a signal's included.
class BusyFlag {
public:
    explicit BusyFlag(const OutboundNode& node)
        : directory_(node.directory), path_(node.file("bsy")), callFlag_(node.file("csy")) {}
    BusyFlag(const BusyFlag&) = delete;
    BusyFlag& operator=(const BusyFlag&) = delete;
    ~BusyFlag() { release(); }

    OutboundResult acquire(std::chrono::milliseconds wait, const std::function<void()>& waiting) {
        const int64_t deadline = platform::monotonicMs() + wait.count();
        bool told = false;
        for (;;) {
            const OutboundResult result = tryOnce();
            if (result == OutboundResult::Busy && removeStaleFlag(path_, directory_)) continue;
            if (result != OutboundResult::Busy || platform::monotonicMs() >= deadline) {
                return result;
            }
            if (!told && waiting) waiting();
            told = true;
            std::this_thread::sleep_for(kBusyRetry);
        }
    }

private:
    // A new file or none: the flag of another writer is never taken over.
    OutboundResult tryOnce() {
        if (!flag_.createNew(path_, flagContent())) {
            return platform::fileExists(path_) ? OutboundResult::Busy : OutboundResult::Failed;
        }
        // A session of the mailer with the node is running.
        if (platform::fileExists(callFlag_)) {
            release();
            return OutboundResult::Busy;
        }
        return OutboundResult::Written;
    }

    void release() {
        if (!flag_.holds()) return;
        // Removed through the seam; when that fails the guard removes it all the same.
        if (platform::removeFile(path_)) flag_.release();
        flag_.removeNow();
    }

    std::string directory_;
    std::string path_;
    std::string callFlag_;
    platform::TempFileGuard flag_;
};

// The poll: an empty flow file, made for this request and removed again
// unless the request gets written (by the exit path of a signal too). An
// existing flow file lists files to send and stays as it is.
class Poll {
public:
    bool make(const std::string& path) {
        if (platform::fileExists(path)) return true;
        return file_.createNew(path, "") || platform::fileExists(path);
    }
    void keep() { file_.release(); }

private:
    platform::TempFileGuard file_;
};

// The waiting request, if any; only a regular file of its own counts, never
// what a link names.
bool readWaiting(const std::string& path, std::vector<uint8_t>& bytes) {
    return !platform::fileExists(path) || platform::readOwnFile(path, bytes);
}

// The poll and the request of a node whose busy flag we hold.
OutboundResult writeRequestFiles(const OutboundNode& node, const OutboundRequest& request) {
    const std::string requestFile = node.file("req");
    std::vector<uint8_t> waiting;
    if (!readWaiting(requestFile, waiting)) return OutboundResult::Failed;
    Poll poll;
    if (request.poll && !poll.make(node.file(flowExtension(request.flags)))) {
        return OutboundResult::Failed;
    }
    if (!platform::replaceFile(requestFile, appendRequestLines(std::move(waiting), request.lines))) {
        return OutboundResult::Failed;
    }
    poll.keep();
    return OutboundResult::Written;
}

// The error box lines of a request that did not get into the outbound.
WriteResult failed(OutboundResult result, const std::string& address) {
    switch (result) {
        case OutboundResult::NoOutbound:
            return {{}, "Outbound not found!", "Check the Outbound in the setup!"};
        case OutboundResult::Busy:
            return {{},
                    "The outbound of " + address + " is in use!",
                    "Nothing written - try again later."};
        case OutboundResult::Failed:
        case OutboundResult::Written:
            break;
    }
    return {{}, "Could not write into the outbound!", "Nothing written - check its rights."};
}

}  // namespace

std::string OutboundNode::file(std::string_view extension) const {
    return platform::joinPath(directory, stem + "." + std::string(extension));
}

OutboundNode outboundNode(std::string_view outbound, const fido::NodeAddress& address,
                          uint16_t ownZone) {
    OutboundNode node;
    node.directory =
        address.zone == ownZone ? std::string(outbound) : zoneDirectory(outbound, address.zone);
    node.stem = hex("%04x", address.net) + hex("%04x", address.node);
    if (address.point != 0) {
        node.directory = platform::joinPath(node.directory, node.stem + ".pnt");
        node.stem = hex("0000%04x", address.point);
    }
    return node;
}

std::string_view flowExtension(fido::StatusFlags flags) {
    if (flags & fido::kFlagCrash) return "clo";
    if (flags & fido::kFlagHold) return "hlo";
    if (flags & fido::kFlagDirect) return "dlo";
    return "flo";
}

std::string requestLine(const fido::RequestedName& name) {
    std::string line;
    for (char c : fido::requestWord(name)) {
        if (!fido::isControlByte(c)) line += c;
    }
    return platform::trimmed(line);
}

std::vector<std::string> requestLines(const std::vector<fido::RequestedName>& names) {
    std::vector<std::string> lines;
    for (const fido::RequestedName& name : names) {
        if (std::string line = requestLine(name); !line.empty()) lines.push_back(std::move(line));
    }
    return lines;
}

std::vector<uint8_t> appendRequestLines(std::vector<uint8_t> bytes,
                                        const std::vector<std::string>& lines) {
    std::string added;
    // A last line without its end would swallow our first name.
    if (!bytes.empty() && bytes.back() != '\n') added = "\r\n";
    for (const std::string& line : lines) added += line + "\r\n";
    bytes.insert(bytes.end(), added.begin(), added.end());
    return bytes;
}

OutboundResult writeOutboundRequest(const OutboundRequest& request,
                                    std::chrono::milliseconds busyWait) {
    if (request.outbound.empty() || !platform::isDirectory(request.outbound)) {
        return OutboundResult::NoOutbound;
    }
    const OutboundNode node = outboundNode(request.outbound, request.target, request.ownZone);
    MadeDirectories made;
    if (request.target.point != 0 && !made.ensure(platform::directoryOf(node.directory))) {
        return OutboundResult::Failed;
    }
    if (!made.ensure(node.directory)) return OutboundResult::Failed;
    OutboundResult result = OutboundResult::Failed;
    {
        BusyFlag busy(node);
        result = busy.acquire(busyWait, request.waiting);
        if (result == OutboundResult::Written) result = writeRequestFiles(node, request);
    }  // the flag goes before a directory made for it
    if (result == OutboundResult::Written) made.keep();
    return result;
}

RemovalResult removeWaitingRequest(const WaitingRequest& listed, std::chrono::milliseconds busyWait,
                                   std::vector<std::string>& removed) {
    const std::string_view name = platform::fileNameOf(listed.path);
    const OutboundNode node{platform::directoryOf(listed.path),
                            std::string(name.substr(0, name.find('.')))};
    BusyFlag busy(node);
    switch (busy.acquire(busyWait, {})) {
        case OutboundResult::Written:
            break;
        case OutboundResult::Busy:
            return RemovalResult::Busy;
        default:
            return RemovalResult::Failed;
    }
    if (!platform::fileExists(listed.path) || readRequestFile(listed.path) != listed.names) {
        return RemovalResult::Changed;
    }
    if (!platform::removeFile(listed.path)) return RemovalResult::Failed;
    removed.push_back(listed.path);
    if (listed.flow.empty()) return RemovalResult::Removed;
    const std::string spelled =
        platform::findNameNoCase(node.directory, node.stem + "." + listed.flow);
    std::vector<uint8_t> flow;
    const std::string flowPath = platform::joinPath(node.directory, spelled);
    if (!spelled.empty() && platform::readOwnFile(flowPath, flow) && flow.empty() &&
        platform::removeFile(flowPath)) {
        removed.push_back(flowPath);
    }
    return RemovalResult::Removed;
}

WriteResult storeRequestInOutbound(const Sender& from, const fido::FileRequest& request,
                                   std::chrono::milliseconds busyWait,
                                   const std::function<void()>& waiting) {
    const settings::Config& c = from.config;
    const std::string outbound = platform::trimmed(c.outboundPath);
    if (outbound.empty()) return {{}, "No outbound defined", "Cannot generate requests!"};
    OutboundRequest written;
    written.outbound = outbound;
    written.ownZone = from.address.zone;
    written.target = request.target.address;
    written.flags = from.flags;
    written.poll = c.rescanEnabled != 0;
    written.lines = requestLines(request.names);
    written.waiting = waiting;
    const OutboundNode node = outboundNode(written.outbound, written.target, written.ownZone);
    // For the log only: another program may append to it at the same moment.
    const bool waited = platform::fileExists(node.file("req"));
    const OutboundResult result = writeOutboundRequest(written, busyWait);
    if (result != OutboundResult::Written) {
        return failed(result, fido::formatAddress(request.target.address));
    }
    WriteResult done{{node.file("req")}, {}, {}, true};
    if (waited) done.appended.push_back(node.file("req"));
    if (written.poll) done.files.push_back(node.file(flowExtension(written.flags)));
    return done;
}

}  // namespace netmail
