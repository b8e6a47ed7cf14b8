// The settings-file reader: any bytes decode, and what they decode to is
// written and read back unchanged.
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "settings/config.h"
#include "settings/settings_file.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
    const std::vector<uint8_t> bytes(data, data + size);
    settings::Config first;
    settings::decodeSettings(bytes, first);
    const std::vector<uint8_t> written = settings::encodeSettings(first);
    if (written.size() != settings::kSettingsSize) std::abort();
    settings::Config second;
    settings::decodeSettings(written, second);
    if (settings::encodeSettings(second) != written) std::abort();
    return 0;
}
