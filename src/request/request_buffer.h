// The request buffer: the names the operator wants from one system, the
// address and sysop name of that system, and the companion texts of a
// request. One process-wide record; the viewer's page selection, the Magic
// item and the netmail request editor fill it, the message writer reads it.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace request {

constexpr int kMaxEntries = 40;

struct RequestBuffer {
    std::vector<std::string> entries;  // at most kMaxEntries trimmed names, in the order added
    int64_t totalBytes = 0;            // sizes of the picked files; 0: unknown
    std::string targetAddress;         // NodeAddress text
    std::string targetSysop;           // the addressee of the messages
    std::string filesText;             // the subject under construction
    std::string listTitle;             // "[ Filelist: name ]" of the list last viewed
    std::string requestPassword;       // empty, or " !" and the password

    int count() const { return static_cast<int>(entries.size()); }
};

RequestBuffer& requestBuffer();
// An empty buffer, filesText and password included: for tests.
void resetRequestBuffer();

// Request > Clear: names, byte total, target and list title go; filesText and
// the password stay. Shows "Requestbuffer cleared!".
void clearRequestBuffer();

// The steps of adding a name, for callers that need them in their own order
// (the viewer's page selection checks other lists between them).
bool requestBufferFull();
// The cheer for a name that holds "VARO" in any case: a bell and a message box.
void cheerIfVaro(std::string_view name);
// Appends the trimmed name and adds its size; no limit check, no cheer.
void appendRequestEntry(std::string_view name, int64_t size);

// Appends one name: refused with "Too many files requested!" over the
// caller's second line when the buffer is full; otherwise the cheer, then
// the append. True when the name was added.
bool addRequestEntry(std::string_view name, int64_t size, std::string_view secondErrorLine);

// The names offered by Request > Magic, in this order.
extern const std::array<const char*, 7> kMagicNames;

// Request > Magic: a pick list of the magic names; the chosen one is added
// with size 0. The generate-request dialog runs next in every case.
void pickMagicName();

// Where the address and sysop fields of the target form stand in the active
// window.
struct TargetFields {
    int addressRow = 0;
    int addressCol = 0;
    int addressWidth = 0;
    int sysopRow = 0;
    int sysopCol = 0;
    int sysopWidth = 0;
};

// The target form: edits targetAddress (guarded by checkAddress) and
// targetSysop until the entry is settled. Esc leaves at once; otherwise both
// are trimmed, the address is completed from the own address and shown again.
void targetEntryLoop(const TargetFields& fields);

// Request > Get From: the target form in a window of its own.
void enterRequestTarget();

}  // namespace request
