/*
 * Checks, completes, reads and writes node addresses. The checks build on one another: forEachPart
 * tests characters, order and range, isFullAddress adds that no part is empty, and
 * parseFullAddress adds a zone above 0 before it hands out numbers. parseNodeAddress itself
 * refuses nothing, so text of unknown form goes through a check first.
 */
#include "fido/node_address.h"

#include <algorithm>

#include "platform/text.h"

namespace fido {

namespace {

constexpr long kHighestPart = 65535;
constexpr std::string_view kSeparators = ":/.";

bool isDigit(char c) { return c >= '0' && c <= '9'; }

// Clamped before the cast: 70000 becomes 65535, where the cast alone would wrap it to 4464.
uint16_t partValue(std::string_view text) {
    return static_cast<uint16_t>(std::clamp(platform::leadingNumber(text), 0L, kHighestPart));
}

// The text after the first `separator`, or all of it when there is none.
std::string_view after(std::string_view text, char separator) {
    const std::size_t at = text.find(separator);
    return at == std::string_view::npos ? text : text.substr(at + 1);
}

std::string_view upTo(std::string_view text, char separator) {
    return text.substr(0, text.find(separator));
}

// Splits at the separators, checking their order; false for any other
// character, a repeated or misplaced separator, or a number above 65535.
bool forEachPart(std::string_view text, auto&& onPart) {
    std::size_t nextSeparator = 0;  // index into kSeparators of the next one allowed
    std::size_t start = 0;
    // The loop runs one step past the last character, so that the part after the last separator is
    // range-checked too.
    for (std::size_t i = 0; i <= text.size(); ++i) {
        if (i < text.size() && isDigit(text[i])) continue;
        const std::string_view part = text.substr(start, i - start);
        if (platform::leadingNumber(part) > kHighestPart) return false;
        if (i == text.size()) return onPart(part, i == text.size());
        const std::size_t kind = kSeparators.find(text[i]);
        // Each separator must stand later in kSeparators than the one before. In "1/2:3" the '/'
        // moves nextSeparator to 2, and the ':' at index 0 is refused; a second '/' fails the same
        // way.
        if (kind == std::string_view::npos || kind < nextSeparator) return false;
        if (!onPart(part, false)) return false;
        nextSeparator = kind + 1;
        start = i + 1;
    }
    return true;
}

}  // namespace

bool isAddressText(std::string_view text) {
    return forEachPart(text, [](std::string_view, bool) { return true; });
}

bool isFullAddress(std::string_view text) {
    if (!isAddressText(text)) return false;
    // isAddressText has passed, so each separator occurs at most once and in order, and the
    // positions found here mark the parts without doubt.
    const std::size_t colon = text.find(':');
    const std::size_t slash = text.find('/');
    if (colon == std::string_view::npos || slash == std::string_view::npos) return false;
    const std::size_t dot = text.find('.');
    const std::string_view node = text.substr(
        slash + 1, dot == std::string_view::npos ? std::string_view::npos : dot - slash - 1);
    const bool pointPresent = dot == std::string_view::npos || dot + 1 < text.size();
    return colon > 0 && slash > colon + 1 && !node.empty() && pointPresent;
}

void completeAddress(std::string& target, std::string_view own) {
    if (target.find('/') == std::string::npos) {
        // This can bring the zone along: from 2:240/5 it puts "2:240/" before "17", and the step
        // below then finds its ':'. An empty `own` turns "17" into ":/17", which isFullAddress
        // refuses.
        target.insert(0, std::string(upTo(own, '/')) + "/");
    }
    if (target.find(':') == std::string::npos) {
        target.insert(0, std::string(upTo(own, ':')) + ":");
    }
}

NodeAddress parseNodeAddress(std::string_view text) {
    NodeAddress address;
    address.zone = partValue(upTo(text, ':'));
    address.net = partValue(after(text, ':'));
    address.node = partValue(after(text, '/'));
    const std::size_t dot = text.find('.');
    // The point is not read through after(), which returns the whole text when there is no '.':
    // 2:240/17 would then get its zone, 2, as its point.
    address.point = dot == std::string_view::npos ? 0 : partValue(text.substr(dot + 1));
    return address;
}

std::optional<NodeAddress> parseFullAddress(std::string_view text) {
    if (!isFullAddress(text)) return std::nullopt;
    const NodeAddress address = parseNodeAddress(text);
    if (address.zone == 0) return std::nullopt;
    return address;
}

std::string formatAddress(const NodeAddress& a) {
    std::string text =
        std::to_string(a.zone) + ":" + std::to_string(a.net) + "/" + std::to_string(a.node);
    if (a.point > 0) text += "." + std::to_string(a.point);
    return text;
}

}  // namespace fido
