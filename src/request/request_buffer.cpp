/*
 * Keeps the names to request and guards how they are added. addRequestEntry tests the limit,
 * cheers and hands over to appendRequestEntry, which cleans the name, refuses duplicates and books
 * the size. Sending reads names() and then gives dropSent the number sent, so both must keep the
 * same order.
 */
#include "request/request_buffer.h"

#include <algorithm>

#include "platform/speaker.h"
#include "platform/text.h"
#include "ui/boxes.h"

namespace request {

const std::array<const char*, 7> kMagicNames = {"VARO",     "FILES",    "NEWFILES", "ABOUT",
                                                "NODELIST", "NODEDIFF", "PRIVATE"};

std::vector<fido::RequestedName> RequestBuffer::names() const {
    std::vector<fido::RequestedName> all = typed;
    all.insert(all.end(), entries.begin(), entries.end());
    return all;
}

// Counts through the typed names first, as names() lists them: with 2 typed, 3 entries and a count
// of 4, both typed names and the first 2 entries go.
void RequestBuffer::dropSent(std::size_t count) {
    const std::size_t fromTyped = std::min(count, typed.size());
    typed.erase(typed.begin(), typed.begin() + static_cast<std::ptrdiff_t>(fromTyped));
    const std::size_t fromEntries = std::min(count - fromTyped, entries.size());
    entries.erase(entries.begin(), entries.begin() + static_cast<std::ptrdiff_t>(fromEntries));
}

void emptyRequestBuffer(RequestBuffer& buffer) { buffer = RequestBuffer{}; }

void clearRequestBuffer(RequestBuffer& buffer) {
    emptyRequestBuffer(buffer);
    ui::messageBox("Requestbuffer cleared!", "");
}

bool requestBufferFull(const RequestBuffer& buffer) { return buffer.count() >= kMaxEntries; }

bool holdsName(const RequestBuffer& buffer, std::string_view name) {
    return std::any_of(buffer.entries.begin(), buffer.entries.end(),
                       [name](const fido::RequestedName& held) {
                           return platform::equalsNoCase(held.name, name);
                       });
}

void cheerIfVaro(std::string_view name) {
    if (!platform::containsNoCase(name, "VARO")) return;
    platform::beep();
    ui::messageBox("Yeah! - Get the VARO", "");
}

bool appendRequestEntry(RequestBuffer& buffer, const fido::RequestedName& name, int64_t size) {
    // Cleaned before the tests, so the empty and duplicate checks see the name as it would be
    // stored.
    fido::RequestedName entry{fido::requestableName(name.name), name.password};
    if (entry.name.empty()) return false;
    // Only names are compared: a held name picked again with another password is refused and keeps
    // its first password.
    if (holdsName(buffer, entry.name)) {
        platform::beep();
        return false;
    }
    buffer.entries.push_back(std::move(entry));
    buffer.totalBytes += size;
    return true;
}

bool addRequestEntry(RequestBuffer& buffer, const fido::RequestedName& name, int64_t size,
                     std::string_view secondErrorLine) {
    if (requestBufferFull(buffer)) {
        ui::errorBox("Too many files requested!", secondErrorLine);
        return false;
    }
    // Comes before the duplicate test, so a name already held is cheered too.
    cheerIfVaro(name.name);
    return appendRequestEntry(buffer, name, size);
}

}  // namespace request
