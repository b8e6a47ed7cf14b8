// The request buffer: the names the operator wants from one system, each with
// the password it was picked with, the address and sysop name of that system,
// and the caption of the list they came from. The run owns one; the viewer's
// page selection, the Magic item and the netmail request editor fill it, the
// generate-request dialog sends it.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "fido/file_request.h"

namespace request {

constexpr int kMaxEntries = 40;

struct RequestBuffer {
    std::vector<fido::RequestedName> entries;  // at most kMaxEntries, in the order added
    std::vector<fido::RequestedName> typed;    // typed at "Files to request:" for this request
    int64_t totalBytes = 0;                    // sizes of the picked files; 0: unknown
    std::string targetAddress;                 // the target form's text
    std::string targetSysop;                   // the addressee of the messages
    std::string listTitle;                     // "[ Filelist: name ]" of the list last viewed

    int count() const { return static_cast<int>(entries.size()); }
    bool empty() const { return entries.empty() && typed.empty(); }
    // Everything to send: what was typed first, then the entries.
    std::vector<fido::RequestedName> names() const;
    // Takes the first `count` of names() out, once they were sent.
    void dropSent(std::size_t count);
};

// Request > Clear, and the end of every request: nothing of it stays.
void emptyRequestBuffer(RequestBuffer& buffer);
// Request > Clear: the buffer emptied, and "Requestbuffer cleared!".
void clearRequestBuffer(RequestBuffer& buffer);

// The steps of adding a name, for callers that need them in their own order
// (the viewer's page selection checks other lists between them).
bool requestBufferFull(const RequestBuffer& buffer);
// Whether the name is held already (letters in any case).
bool holdsName(const RequestBuffer& buffer, std::string_view name);
// The cheer for a name that holds "VARO" in any case: a bell and a message box.
void cheerIfVaro(std::string_view name);
// Appends the name (cut at a control byte, trimmed) with its password and
// adds its size; no limit check, no cheer. A name held already is not
// added again: a beep, and false.
bool appendRequestEntry(RequestBuffer& buffer, const fido::RequestedName& name, int64_t size);

// Appends one name: refused with "Too many files requested!" over the
// caller's second line when the buffer is full; otherwise the cheer, then
// the append. True when the name was added.
bool addRequestEntry(RequestBuffer& buffer, const fido::RequestedName& name, int64_t size,
                     std::string_view secondErrorLine);

// The names offered by Request > Magic, in this order.
extern const std::array<const char*, 7> kMagicNames;

}  // namespace request
