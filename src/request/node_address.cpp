/*
 * Checks, completes and splits typed node addresses. The three public functions do not call each
 * other, so a caller with a short target has to complete it before parsing. Completion reads the
 * operator's own address from the settings at each call.
 */
#include "request/node_address.h"

#include <algorithm>

#include "platform/text.h"
#include "settings/config.h"
#include "ui/boxes.h"

namespace request {

namespace {

int16_t leadingWord(std::string_view text) {
    const long value = platform::leadingNumber(text);
    // Clamped before narrowing: 70000 becomes 32767, where a bare cast would wrap to 4464.
    return static_cast<int16_t>(std::clamp<long>(value, INT16_MIN, INT16_MAX));
}

// The text after the first `separator`, or all of it when there is none.
std::string_view after(std::string_view text, char separator) {
    const std::size_t at = text.find(separator);
    return at == std::string_view::npos ? text : text.substr(at + 1);
}

// The text up to the first `separator`, or all of it when there is none.
std::string_view upTo(std::string_view text, char separator) {
    return text.substr(0, text.find(separator));
}

bool addressCharactersValid(std::string_view text) {
    for (const char c : {':', '/', '.'}) {
        if (std::count(text.begin(), text.end(), c) > 1) return false;
    }
    return std::all_of(text.begin(), text.end(), [](char c) {
        return (c >= '0' && c <= '9') || c == ':' || c == '/' || c == '.';
    });
}

}  // namespace

bool checkAddress(std::string& text) {
    platform::trim(text);
    if (addressCharactersValid(text)) return true;
    ui::messageBox("Invalid Adress!", "");
    return false;
}

void completeAddress(std::string& target) {
    const std::string_view own = settings::config().ownAddress;
    // The net goes first because it brings the zone along: "17" gets "2:240/" and the ':' test
    // below then adds nothing.
    if (target.find('/') == std::string::npos) {
        target.insert(0, std::string(upTo(own, '/')) + "/");
    }
    if (target.find(':') == std::string::npos) {
        target.insert(0, std::string(upTo(own, ':')) + ":");
    }
}

NodeAddress parseNodeAddress(std::string_view text) {
    NodeAddress address;
    address.zone = leadingWord(upTo(text, ':'));
    address.net = leadingWord(after(text, ':'));
    address.node = leadingWord(after(text, '/'));
    const std::size_t dot = text.find('.');
    // The point cannot use after(), which returns the whole text when the separator is absent:
    // "2:240/5" would get point 2 instead of 0.
    address.point = dot == std::string_view::npos ? 0 : leadingWord(text.substr(dot + 1));
    address.text3d = std::string(upTo(text, '.'));
    return address;
}

}  // namespace request
