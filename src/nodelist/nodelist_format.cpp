#include "nodelist/nodelist_format.h"

#include <algorithm>

#include "platform/text.h"

namespace nodelist {

namespace {

constexpr std::size_t kFixedFields = 7;  // keyword to baud; the flags follow
constexpr std::size_t kSniffLines = 20;

bool isDigit(char c) { return c >= '0' && c <= '9'; }

bool allDigits(std::string_view text) {
    if (text.empty()) return false;
    for (const char c : text) {
        if (!isDigit(c)) return false;
    }
    return true;
}

// Told apart by length and first letter first: this runs for every line
// of a list that is indexed.
std::optional<Keyword> keywordOf(std::string_view text) {
    auto is = [&](std::string_view name) { return platform::equalsNoCase(text, name); };
    switch (text.size()) {
        case 0:
            return Keyword::Node;
        case 3:
            if (is("Hub")) return Keyword::Hub;
            if (is("Pvt")) return Keyword::Pvt;
            break;
        case 4:
            if (is("Zone")) return Keyword::Zone;
            if (is("Host")) return Keyword::Host;
            if (is("Hold")) return Keyword::Hold;
            if (is("Down")) return Keyword::Down;
            break;
        case 6:
            if (is("Region")) return Keyword::Region;
            break;
        default:
            break;
    }
    return std::nullopt;
}

std::optional<uint16_t> numberOf(std::string_view text) {
    if (text.empty() || text.size() > 5) return std::nullopt;
    unsigned value = 0;
    for (const char c : text) {
        if (!isDigit(c)) return std::nullopt;
        value = value * 10 + static_cast<unsigned>(c - '0');
    }
    if (value > 0xFFFF) return std::nullopt;
    return static_cast<uint16_t>(value);
}

std::string_view withoutLineEnd(std::string_view line) {
    while (!line.empty() && (line.back() == '\n' || line.back() == '\r')) line.remove_suffix(1);
    return line;
}

bool isNothing(std::string_view line) {
    const std::string trimmed = platform::trimmed(line);
    return trimmed.empty() || trimmed == std::string_view(&kEndOfFile, 1);
}

// A FIDOUSER.LST line: a name, blanks, and an address with a net at the end.
bool isUserlistLine(std::string_view line) {
    const std::string text = platform::trimmed(line);
    const std::size_t blank = text.find_last_of(" \t");
    if (blank == std::string::npos) return false;
    const std::string_view address = std::string_view(text).substr(blank + 1);
    return address.find('/') != std::string_view::npos && fido::isAddressText(address);
}

}  // namespace

std::optional<NodeFields> splitNodelistLine(std::string_view line) {
    line = withoutLineEnd(line);
    if (line.empty() || line.front() == ';') return std::nullopt;
    LineCommas commas;
    for (std::size_t from = 0; commas.count < commas.at.size(); ++commas.count) {
        const std::size_t comma = line.find(',', from);
        if (comma == std::string_view::npos) break;
        commas.at[commas.count] = comma;
        from = comma + 1;
    }
    return fieldsAtCommas(line, commas);
}

std::optional<NodeFields> fieldsAtCommas(std::string_view line, const LineCommas& commas) {
    if (commas.count < kFixedFields - 1) return std::nullopt;
    const auto& at = commas.at;
    auto between = [&](std::size_t from, std::size_t to) { return line.substr(from, to - from); };
    const std::size_t baudEnd = commas.count == kFixedFields ? at[6] : line.size();
    const std::optional<Keyword> keyword = keywordOf(between(0, at[0]));
    const std::optional<uint16_t> number = numberOf(between(at[0] + 1, at[1]));
    const std::string_view baud = between(at[5] + 1, baudEnd);
    if (!keyword || !number || !allDigits(baud)) return std::nullopt;
    return NodeFields{.keyword = *keyword,
                      .number = *number,
                      .systemName = between(at[1] + 1, at[2]),
                      .place = between(at[2] + 1, at[3]),
                      .sysop = between(at[3] + 1, at[4]),
                      .phone = between(at[4] + 1, at[5]),
                      .baud = baud,
                      .flags = line.substr(std::min(baudEnd + 1, line.size()))};
}

bool isNodelistLine(std::string_view line) { return splitNodelistLine(line).has_value(); }

fido::NodeAddress placeEntry(NetContext& context, Keyword keyword, uint16_t number) {
    switch (keyword) {
        case Keyword::Zone:
            context = {number, number};
            return {number, number, 0, 0};
        case Keyword::Region:
        case Keyword::Host:
            context.net = number;
            return {context.zone, number, 0, 0};
        default:
            return {context.zone, context.net, number, 0};
    }
}

std::optional<NodeEntry> parseNodeEntry(std::string_view line, NetContext& context) {
    const std::optional<NodeFields> fields = splitNodelistLine(line);
    if (!fields) return std::nullopt;
    return NodeEntry{.keyword = fields->keyword,
                     .address = placeEntry(context, fields->keyword, fields->number),
                     .systemName = blanksForUnderscores(fields->systemName),
                     .place = blanksForUnderscores(fields->place),
                     .sysop = blanksForUnderscores(fields->sysop),
                     .phone = blanksForUnderscores(fields->phone),
                     .baud = static_cast<uint32_t>(platform::leadingNumber(fields->baud)),
                     .flags = splitFlags(fields->flags)};
}

std::vector<std::string> splitFlags(std::string_view flags) {
    std::vector<std::string> out;
    while (!flags.empty()) {
        const std::size_t comma = flags.find(',');
        const std::string_view flag = flags.substr(0, comma);
        if (!flag.empty()) out.emplace_back(flag);
        if (comma == std::string_view::npos) break;
        flags.remove_prefix(comma + 1);
    }
    return out;
}

std::string blanksForUnderscores(std::string_view text) {
    std::string out(text);
    std::replace(out.begin(), out.end(), '_', ' ');
    return out;
}

ListKind sniffListKind(std::string_view head) {
    head = head.substr(0, head.find(kEndOfFile));
    std::size_t nodelistLines = 0;
    std::size_t userlistLines = 0;
    std::size_t seen = 0;
    while (!head.empty() && seen < kSniffLines) {
        const std::size_t end = head.find('\n');
        const std::string_view line = head.substr(0, end);
        head.remove_prefix(end == std::string_view::npos ? head.size() : end + 1);
        if (isNothing(line) || line.front() == ';') continue;
        ++seen;
        nodelistLines += isNodelistLine(line) ? 1 : 0;
        userlistLines += isUserlistLine(line) ? 1 : 0;
    }
    if (seen == 0) return ListKind::Unknown;
    if (nodelistLines == seen) return ListKind::Nodelist;
    if (userlistLines == seen) return ListKind::Userlist;
    return ListKind::Unknown;
}

}  // namespace nodelist
