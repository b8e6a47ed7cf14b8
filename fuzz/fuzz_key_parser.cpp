// The terminal key parser: the first byte says where the input is split into
// two reads. Bytes arriving in one read or in two give the same keys.
#include <cstdint>
#include <cstdlib>
#include <string_view>
#include <vector>

#include "ui/terminal/key_parser.h"

namespace {

std::vector<ui::InputEvent> eventsOf(ui::KeyParser& parser) {
    std::vector<ui::InputEvent> events;
    while (parser.hasEvent()) events.push_back(parser.take());
    return events;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
    if (size == 0) return 0;
    const std::string_view bytes(reinterpret_cast<const char*>(data + 1), size - 1);
    const std::size_t split = bytes.empty() ? 0 : data[0] % (bytes.size() + 1);

    ui::KeyParser whole;
    whole.feed(bytes);
    whole.onTimeout();
    ui::KeyParser parts;
    parts.feed(bytes.substr(0, split));
    parts.feed(bytes.substr(split));
    parts.onTimeout();
    if (eventsOf(whole) != eventsOf(parts)) std::abort();
    if (whole.holding() || parts.holding()) std::abort();
    return 0;
}
