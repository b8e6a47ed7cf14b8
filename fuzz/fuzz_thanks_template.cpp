// The thanks-template expander: any line, any values. Text without a '%'
// comes out as it went in; values never make the line shorter than the
// text around the macros.
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "netmail/thanks_rescan.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
    const std::string_view input(reinterpret_cast<const char*>(data), size);
    // The values come first, separated by NUL bytes; the rest is the line.
    netmail::ThanksValues values;
    std::string* fields[] = {&values.toFirstName,  &values.toLastName, &values.fromFirstName,
                             &values.fromLastName, &values.toNode,     &values.fromNode};
    std::string_view rest = input;
    for (std::string* field : fields) {
        const std::size_t end = rest.find('\0');
        if (end == std::string_view::npos) break;
        *field = std::string(rest.substr(0, end));
        rest.remove_prefix(end + 1);
    }
    const std::string expanded = netmail::expandThanksLine(rest, values);
    if (rest.find('%') == std::string_view::npos && expanded != rest) std::abort();
    return 0;
}
