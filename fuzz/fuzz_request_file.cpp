// The ".req" of binkd's outbound: any waiting bytes and any names. Every
// byte that was there stays where it was; after it come the request lines,
// each one name (no control byte in it) ended by CR LF, and a waiting last
// line without its end gets one first.
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

#include "fido/file_request.h"
#include "netmail/outbound.h"

namespace {

// Splits at NUL bytes: the waiting file, the typed subject, the password, names.
// The typed subject's names come first, as the dialog sends them.
std::vector<std::string> fields(std::string_view input) {
    std::vector<std::string> parts;
    for (;;) {
        const std::size_t end = input.find('\0');
        parts.emplace_back(input.substr(0, end));
        if (end == std::string_view::npos) return parts;
        input.remove_prefix(end + 1);
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
    std::vector<std::string> parts = fields({reinterpret_cast<const char*>(data), size});
    parts.resize(std::max<std::size_t>(parts.size(), 3));
    const std::string& waiting = parts[0];
    std::vector<fido::RequestedName> names = fido::splitRequestWords(parts[1]);
    for (auto part = parts.begin() + 3; part != parts.end(); ++part) {
        names.push_back({*part, parts[2]});
    }
    const std::vector<std::string> lines = netmail::requestLines(names);
    for (const std::string& line : lines) {
        for (char c : line) {
            if (static_cast<unsigned char>(c) < 0x20) std::abort();
        }
    }
    const std::vector<uint8_t> result =
        netmail::appendRequestLines(std::vector<uint8_t>(waiting.begin(), waiting.end()), lines);
    const std::string text(result.begin(), result.end());
    if (text.compare(0, waiting.size(), waiting) != 0) std::abort();
    std::string expected = waiting;
    if (!waiting.empty() && waiting.back() != '\n') expected += "\r\n";
    for (const std::string& line : lines) expected += line + "\r\n";
    if (text != expected) std::abort();
    return 0;
}
