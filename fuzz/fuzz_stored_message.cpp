// The stored-message decoder of the request editor: any bytes; exactly those
// as long as a header decode.
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "fido/stored_message.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
    const std::vector<uint8_t> bytes(data, data + size);
    const auto message = fido::decodeStoredMessage(bytes);
    if (message.has_value() != (size >= 190)) std::abort();
    if (message) (void)fido::destinationAddress(*message, 2);
    return 0;
}
