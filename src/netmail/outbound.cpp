#include "netmail/outbound.h"

#include <cstdio>
#include <filesystem>
#include <system_error>
#include <thread>
#include <utility>

#include "netmail/thanks_rescan.h"
#include "platform/clock.h"
#include "platform/directory.h"
#include "platform/files.h"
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

std::string parentOf(const std::string& path) {
    const std::size_t slash = path.rfind('/');
    return slash == std::string::npos ? std::string() : path.substr(0, slash);
}

// The zone and point directories are made when missing; the outbound itself
// must be there.
bool ensureDirectory(const std::string& path) {
    return platform::isDirectory(path) || platform::makeDirectory(path);
}

// The node's own ".bsy", held while the outbound of the node is written and
// removed on every way out.
class BusyFlag {
public:
    explicit BusyFlag(const OutboundNode& node)
        : path_(node.file("bsy")), callFlag_(node.file("csy")) {}
    BusyFlag(const BusyFlag&) = delete;
    BusyFlag& operator=(const BusyFlag&) = delete;
    ~BusyFlag() { release(); }

    OutboundResult acquire(std::chrono::milliseconds wait, const std::function<void()>& waiting) {
        const int64_t deadline = platform::monotonicMs() + wait.count();
        for (bool told = false;; told = true) {
            const OutboundResult result = tryOnce();
            if (result != OutboundResult::Busy || platform::monotonicMs() >= deadline) {
                return result;
            }
            if (!told && waiting) waiting();
            std::this_thread::sleep_for(kBusyRetry);
        }
    }

private:
    // A new file or none: the flag of another writer is never taken over.
    OutboundResult tryOnce() {
        platform::BinaryFile file;
        if (!file.open(path_, platform::OpenMode::CreateNew)) {
            return platform::fileExists(path_) ? OutboundResult::Busy : OutboundResult::Failed;
        }
        held_ = true;
        if (!file.close()) return OutboundResult::Failed;
        // A session of the mailer with the node is running.
        if (platform::fileExists(callFlag_)) {
            release();
            return OutboundResult::Busy;
        }
        return OutboundResult::Written;
    }

    void release() {
        if (held_) platform::removeFile(path_);
        held_ = false;
    }

    std::string path_;
    std::string callFlag_;
    bool held_ = false;
};

// An existing flow file lists files to send and stays as it is.
bool makePoll(const std::string& path) {
    if (platform::fileExists(path)) return true;
    platform::BinaryFile file;
    if (file.open(path, platform::OpenMode::CreateNew)) return file.close();
    return platform::fileExists(path);
}

// The waiting request, if any; only a regular file of its own counts, never
// what a link names.
bool readWaiting(const std::string& path, std::vector<uint8_t>& bytes) {
    std::error_code error;
    const std::filesystem::file_status status = std::filesystem::symlink_status(path, error);
    if (status.type() == std::filesystem::file_type::not_found) return true;
    if (error || status.type() != std::filesystem::file_type::regular) return false;
    return platform::readFile(path, bytes);
}

// The waiting lines, then ours, each ended by CR LF.
std::vector<uint8_t> appended(std::vector<uint8_t> bytes, const std::vector<std::string>& lines) {
    std::string added;
    // A last line without its end would swallow our first name.
    if (!bytes.empty() && bytes.back() != '\n') added = "\r\n";
    for (const std::string& line : lines) added += line + "\r\n";
    bytes.insert(bytes.end(), added.begin(), added.end());
    return bytes;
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
        if (static_cast<unsigned char>(c) >= 0x20) line += c;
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

OutboundResult writeOutboundRequest(const OutboundRequest& request,
                                    std::chrono::milliseconds busyWait) {
    if (request.outbound.empty() || !platform::isDirectory(request.outbound)) {
        return OutboundResult::NoOutbound;
    }
    const OutboundNode node = outboundNode(request.outbound, request.target, request.ownZone);
    if (request.target.point != 0 && !ensureDirectory(parentOf(node.directory))) {
        return OutboundResult::Failed;
    }
    if (!ensureDirectory(node.directory)) return OutboundResult::Failed;
    BusyFlag busy(node);
    const OutboundResult taken = busy.acquire(busyWait, request.waiting);
    if (taken != OutboundResult::Written) return taken;
    const std::string requestFile = node.file("req");
    std::vector<uint8_t> waiting;
    if (!readWaiting(requestFile, waiting)) return OutboundResult::Failed;
    // The poll before the request: an empty flow file left by a failed
    // replacement is harmless, a request without its poll would wait.
    if (request.poll && !makePoll(node.file(flowExtension(request.flags)))) {
        return OutboundResult::Failed;
    }
    return platform::replaceFile(requestFile, appended(std::move(waiting), request.lines))
               ? OutboundResult::Written
               : OutboundResult::Failed;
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
    const OutboundResult result = writeOutboundRequest(written, busyWait);
    if (result != OutboundResult::Written) {
        return failed(result, fido::formatAddress(request.target.address));
    }
    const OutboundNode node = outboundNode(written.outbound, written.target, written.ownZone);
    WriteResult done{{node.file("req")}, {}, {}, true};
    if (written.poll) done.files.push_back(node.file(flowExtension(written.flags)));
    return done;
}

}  // namespace netmail
