// The command line: any words. What the parser understood, written out
// again in its plainest form ("--name=value", "--", the operands), is
// understood the same way; and text in the program's character set comes
// back unchanged from its UTF-8 form, while UTF-8 of any kind never grows
// when it is brought into it.
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

#include "app/command_line.h"
#include "ui/cp437.h"

namespace {

std::vector<std::string> words(std::string_view input) {
    std::vector<std::string> parts;
    for (;;) {
        const std::size_t end = input.find('\0');
        parts.emplace_back(input.substr(0, end));
        if (end == std::string_view::npos) return parts;
        input.remove_prefix(end + 1);
    }
}

bool sameCommand(const app::ParsedCommand& a, const app::ParsedCommand& b) {
    return a.command == b.command && a.options == b.options && a.operands == b.operands &&
           a.error.empty() == b.error.empty();
}

void checkParser(std::string_view input) {
    const app::ParsedCommand parsed = app::parseCommandLine(words(input));
    if (!parsed.error.empty() || parsed.command.empty()) return;
    if (parsed.command == "help" || parsed.command == "version") return;
    std::vector<std::string> again{parsed.command};
    for (const auto& [name, value] : parsed.options) {
        if (name.empty()) std::abort();
        again.push_back("--" + name + (value.empty() ? "" : "=" + value));
    }
    again.emplace_back("--");
    again.insert(again.end(), parsed.operands.begin(), parsed.operands.end());
    const app::ParsedCommand reparsed = app::parseCommandLine(again);
    if (sameCommand(parsed, reparsed)) return;
    // A value given empty ("--to=") is written out as a switch would be: only
    // such a command may come back otherwise.
    for (const auto& option : parsed.options) {
        if (option.second.empty()) return;
    }
    std::abort();
}

void checkCharacterSet(std::string_view input) {
    if (ui::utf8ToCp437(input).size() > input.size()) std::abort();
    // NUL shows as a blank: every other byte has a glyph of its own.
    std::string cp437(input);
    std::erase(cp437, '\0');
    if (ui::utf8ToCp437(ui::cp437ToUtf8(cp437)) != cp437) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
    const std::string_view input(reinterpret_cast<const char*>(data), size);
    checkParser(input);
    checkCharacterSet(input);
    return 0;
}
