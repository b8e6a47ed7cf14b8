// The node-address parser: a whole address that passes the check, printed
// and parsed again, gives the same numbers; only such an address with a zone
// becomes the value the writers take.
#include <cstdint>
#include <cstdlib>
#include <optional>
#include <string_view>

#include "fido/node_address.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    const bool typed = fido::isAddressText(text);
    const fido::NodeAddress parsed = fido::parseNodeAddress(text);
    // The value the writers take: a whole address with a zone, nothing else.
    const std::optional<fido::NodeAddress> whole = fido::parseFullAddress(text);
    if (whole.has_value() != (typed && fido::isFullAddress(text) && parsed.zone != 0)) std::abort();
    if (whole && *whole != parsed) std::abort();
    if (!typed || !fido::isFullAddress(text)) return 0;
    const std::string printed = fido::formatAddress(parsed);
    if (!fido::isFullAddress(printed) || fido::parseNodeAddress(printed) != parsed) std::abort();
    std::string completed(text);
    fido::completeAddress(completed, "2:240/5");
    if (completed != text) std::abort();  // a whole address needs nothing
    return 0;
}
