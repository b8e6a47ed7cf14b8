#include "nodelist/nodelist_format.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cstring>
#ifdef __SSE2__
#include <emmintrin.h>
#endif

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

// The positions of the first seven commas of a line: the first six end the
// fixed fields before the baud rate, the seventh ends the baud rate. Fewer
// when the line has fewer.
struct LineCommas {
    std::array<std::size_t, kFixedFields> at{};
    std::size_t count = 0;
};

// The fields of a line without its line end that is no comment, by its commas.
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

constexpr std::size_t kBlock = 64;  // bytes looked at in one go by the scan

// Where the commas and line feeds of 64 bytes are, one bit for each byte,
// and whether an end-of-file byte is among them.
struct BlockMasks {
    uint64_t commas = 0;
    uint64_t lineFeeds = 0;
    bool ending = false;
};

[[gnu::always_inline]] inline BlockMasks masksOf(const char* block) {
    BlockMasks masks;
#ifdef __SSE2__
    const __m128i comma = _mm_set1_epi8(',');
    const __m128i lineFeed = _mm_set1_epi8('\n');
    const __m128i end = _mm_set1_epi8(kEndOfFile);
    const auto* parts = reinterpret_cast<const __m128i*>(block);
    const __m128i p0 = _mm_loadu_si128(parts);
    const __m128i p1 = _mm_loadu_si128(parts + 1);
    const __m128i p2 = _mm_loadu_si128(parts + 2);
    const __m128i p3 = _mm_loadu_si128(parts + 3);
    auto bitsOf = [](__m128i bytes, __m128i wanted) {
        return static_cast<uint64_t>(static_cast<uint16_t>(_mm_movemask_epi8(_mm_cmpeq_epi8(bytes, wanted))));
    };
    masks.commas = bitsOf(p0, comma) | bitsOf(p1, comma) << 16 | bitsOf(p2, comma) << 32 | bitsOf(p3, comma) << 48;
    masks.lineFeeds = bitsOf(p0, lineFeed) | bitsOf(p1, lineFeed) << 16 | bitsOf(p2, lineFeed) << 32 |
                      bitsOf(p3, lineFeed) << 48;
    const __m128i ends = _mm_or_si128(_mm_or_si128(_mm_cmpeq_epi8(p0, end), _mm_cmpeq_epi8(p1, end)),
                                      _mm_or_si128(_mm_cmpeq_epi8(p2, end), _mm_cmpeq_epi8(p3, end)));
    masks.ending = _mm_movemask_epi8(ends) != 0;
#else
    for (std::size_t i = 0; i < kBlock; ++i) {
        masks.commas |= static_cast<uint64_t>(block[i] == ',') << i;
        masks.lineFeeds |= static_cast<uint64_t>(block[i] == '\n') << i;
        masks.ending = masks.ending || block[i] == kEndOfFile;
    }
#endif
    return masks;
}

constexpr uint64_t kEachByte = 0x0101010101010101;

// The first `count` bytes at `at` (1 to 8 of them, 8 readable), first in
// the lowest byte.
uint64_t wordAt(const char* at, std::size_t count) {
    uint64_t word = 0;
    std::memcpy(&word, at, sizeof word);
    return count >= 8 ? word : word & ((uint64_t{1} << (8 * count)) - 1);
}

// Whether the `count` low bytes of a word are all digits.
bool allDigitsIn(uint64_t word, std::size_t count) {
    const uint64_t kept = count >= 8 ? ~uint64_t{0} : (uint64_t{1} << (8 * count)) - 1;
    const uint64_t high = 0xF0 * kEachByte & kept;
    const uint64_t zeros = 0x30 * kEachByte & kept;
    // A digit's high half is 3, and stays 3 when 6 is added to it.
    return (word & high) == zeros && ((word + 6 * kEachByte) & high) == zeros;
}

// The value of up to 8 digits, the first in the lowest byte.
uint64_t digitsValue(uint64_t word, std::size_t count) {
    word = (word & 0x0F * kEachByte) << (8 * (8 - count));
    word = (word * 10 + (word >> 8)) & 0x00FF00FF00FF00FF;
    word = (word * 100 + (word >> 16)) & 0x0000FFFF0000FFFF;
    return (word * 10000 + (word >> 32)) & 0xFFFFFFFF;
}

// The commas of the line at `start` and its end, found in one look at the
// 128 bytes from there (eight more readable after them); false when they
// are not all in it: a longer line, fewer than seven commas, an end-of-file
// byte, the end of the list near.
bool quickCommas(std::string_view list, std::size_t start, LineCommas& commas, std::size_t& end) {
    if (list.size() - start < 2 * kBlock + 8) return false;
    const BlockMasks first = masksOf(list.data() + start);
    const BlockMasks second = masksOf(list.data() + start + kBlock);
    if (first.ending || second.ending || (first.lineFeeds | second.lineFeeds) == 0) return false;
    uint64_t low = first.commas;
    uint64_t high = 0;
    std::size_t lineFeed = static_cast<std::size_t>(std::countr_zero(first.lineFeeds));
    if (first.lineFeeds != 0) {
        low &= (uint64_t{1} << lineFeed) - 1;
    } else {
        lineFeed = static_cast<std::size_t>(std::countr_zero(second.lineFeeds));
        high = second.commas & ((uint64_t{1} << lineFeed) - 1);
        lineFeed += kBlock;
    }
    for (std::size_t& at : commas.at) {
        const bool inLow = low != 0;
        at = inLow ? static_cast<std::size_t>(std::countr_zero(low))
                   : kBlock + static_cast<std::size_t>(std::countr_zero(high));
        high = inLow ? high : high & (high - 1);
        low &= low - 1;
    }
    commas.count = kFixedFields;
    end = start + lineFeed;
    return commas.at[kFixedFields - 1] < 2 * kBlock;
}

// The fields of the most common line quickly: a node with a number and a
// baud rate of few digits, its commas found by quickCommas (so that eight
// bytes may be read from any of its first 128). Nothing when it is not such
// a line, which says nothing of whether it is a nodelist line.
std::optional<NodeFields> quickFields(std::string_view line, const LineCommas& commas) {
    const auto& at = commas.at;
    const std::size_t numberLength = at[1] - at[0] - 1;
    const std::size_t baudLength = at[6] - at[5] - 1;
    if (at[0] != 0 || numberLength - 1 > 4 || baudLength - 1 > 7) return std::nullopt;
    const uint64_t number = wordAt(line.data() + 1, numberLength);
    const uint64_t value = digitsValue(number, numberLength);
    if (!allDigitsIn(number, numberLength) || value > 0xFFFF ||
        !allDigitsIn(wordAt(line.data() + at[5] + 1, baudLength), baudLength)) {
        return std::nullopt;
    }
    auto between = [&](std::size_t from, std::size_t to) {
        return std::string_view(line.data() + from, to - from);
    };
    return NodeFields{.keyword = Keyword::Node,
                      .number = static_cast<uint16_t>(value),
                      .systemName = between(at[1] + 1, at[2]),
                      .place = between(at[2] + 1, at[3]),
                      .sysop = between(at[3] + 1, at[4]),
                      .phone = between(at[4] + 1, at[5]),
                      .baud = between(at[5] + 1, at[6]),
                      .flags = between(at[6] + 1, line.size())};
}

// The commas of a line and its end the slow way, for the lines quickCommas
// leaves: up to the next line feed, or the end-of-file byte before it,
// which then ends the list.
void slowCommas(std::string_view list, std::size_t start, LineCommas& commas, std::size_t& end,
                bool& ending) {
    const std::string_view rest = list.substr(start);
    std::size_t length = std::min(rest.find('\n'), rest.size());
    const std::size_t endOfFile = rest.substr(0, length).find(kEndOfFile);
    ending = endOfFile != std::string_view::npos;
    if (ending) length = endOfFile;
    end = start + length;
    commas.count = 0;
    for (std::size_t from = 0; commas.count < commas.at.size(); ++commas.count) {
        const std::size_t comma = rest.substr(0, length).find(',', from);
        if (comma == std::string_view::npos) break;
        commas.at[commas.count] = comma;
        from = comma + 1;
    }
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

bool isNodelistLine(std::string_view line) { return splitNodelistLine(line).has_value(); }

std::size_t readNodelistLines(std::string_view list,
                              const std::function<bool(std::size_t, const NodeFields&)>& node) {
    std::size_t passed = 0;
    LineCommas commas;
    std::size_t end = 0;
    bool ending = false;
    for (std::size_t start = 0; start < list.size() && !ending; start = end + 1) {
        const bool quick = quickCommas(list, start, commas, end);
        if (!quick) slowCommas(list, start, commas, end, ending);
        std::string_view line = list.substr(start, end - start);
        if (line.empty() || line == "\r" || line.front() == ';') continue;
        line = withoutLineEnd(line);
        std::optional<NodeFields> fields = quick ? quickFields(line, commas) : std::nullopt;
        if (!fields) fields = fieldsAtCommas(line, commas);
        if (!fields || !node(start, *fields)) ++passed;
    }
    return passed;
}

std::optional<std::size_t> afterLines(std::string_view text, std::size_t from, std::size_t count) {
    std::size_t at = from;
    // The last block goes to the plain loop: a last line without its line end
    // that fills it to the end is still a line.
    for (; count > 0 && text.size() - at > kBlock; at += kBlock) {
        uint64_t lineFeeds = masksOf(text.data() + at).lineFeeds;
        const auto here = static_cast<std::size_t>(std::popcount(lineFeeds));
        if (here < count) {
            count -= here;
            continue;
        }
        for (; count > 1; --count) lineFeeds &= lineFeeds - 1;
        return at + static_cast<std::size_t>(std::countr_zero(lineFeeds)) + 1;
    }
    for (; count > 0; --count) {
        if (at == text.size()) return std::nullopt;
        at = std::min(text.find('\n', at), text.size() - 1) + 1;
    }
    return at;
}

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
