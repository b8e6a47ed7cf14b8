#include "nodelist/nodelist_format.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cstring>

#include "nodelist/list_bits.h"
#include "platform/text.h"

namespace nodelist {

namespace {

// Words are read from the bytes of a line, the first byte lowest.
static_assert(std::endian::native == std::endian::little);

constexpr std::size_t kFixedFields = 7;  // keyword to baud; the flags follow
constexpr std::size_t kSniffLines = 20;
constexpr std::size_t kBatch = 256;  // lines handed on at a time

bool isDigit(char c) { return c >= '0' && c <= '9'; }

bool allDigits(std::string_view text) {
    if (text.empty()) return false;
    for (const char c : text) {
        if (!isDigit(c)) return false;
    }
    return true;
}

// A name of up to eight letters as a word, the first in the lowest byte.
constexpr uint64_t lettersOf(std::string_view name) {
    uint64_t word = 0;
    for (std::size_t i = name.size(); i-- > 0;) word = word << 8 | static_cast<uint8_t>(name[i]);
    return word;
}

// The keyword of a first field of `length` bytes held in the low bytes of
// `word`, told apart by length and all letters at once: 0x20 added to a
// letter gives its lower case, and gives that only for its two cases. This
// runs for every line of a list that is indexed.
[[gnu::always_inline]] inline std::optional<Keyword> keywordIn(uint64_t word, std::size_t length) {
    const uint64_t lower = (word | 0x20 * kEachByte) & lowBytes(length);
    switch (length) {
        case 0:
            return Keyword::Node;
        case 3:
            if (lower == lettersOf("hub")) return Keyword::Hub;
            if (lower == lettersOf("pvt")) return Keyword::Pvt;
            break;
        case 4:
            if (lower == lettersOf("zone")) return Keyword::Zone;
            if (lower == lettersOf("host")) return Keyword::Host;
            if (lower == lettersOf("hold")) return Keyword::Hold;
            if (lower == lettersOf("down")) return Keyword::Down;
            break;
        case 6:
            if (lower == lettersOf("region")) return Keyword::Region;
            break;
        default:
            break;
    }
    return std::nullopt;
}

std::optional<Keyword> keywordOf(std::string_view text) {
    if (text.size() > 8) return std::nullopt;
    uint64_t word = 0;
    std::memcpy(&word, text.data(), text.size());
    return keywordIn(word, text.size());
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

[[gnu::always_inline]] inline std::string_view withoutLineEnd(std::string_view line) {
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

// A line of a list as the scan meets it: where it starts, its bytes without
// the line end, and, for a line that lies in the 128 bytes the scan looks at
// (with eight more readable after them), the bits of its commas, bit 0 of
// the first word being its first byte.
struct ScannedLine {
    std::size_t start = 0;
    std::string_view text;
    bool quick = false;
    uint64_t commas[2] = {};
};

// The length of the line at `start`, without its line feed, and its comma
// bits, from the bits of the 128 bytes there; false for a longer line.
[[gnu::always_inline]] inline bool quickLine(ListBits& bits, std::size_t start, std::size_t& length,
                                            uint64_t* commas) {
    const ListBits::Window window = bits.from(start);
    commas[0] = window.commas[0];
    commas[1] = window.commas[1];
    if (window.lineFeeds[0] != 0) {
        length = static_cast<std::size_t>(std::countr_zero(window.lineFeeds[0]));
        commas[0] &= (uint64_t{1} << length) - 1;
        commas[1] = 0;
    } else if (window.lineFeeds[1] != 0) {
        const auto inHigh = static_cast<std::size_t>(std::countr_zero(window.lineFeeds[1]));
        commas[1] &= (uint64_t{1} << inHigh) - 1;
        length = kBlock + inHigh;
    } else if (bits.end() - start <= 2 * kBlock) {
        length = bits.end() - start;  // the last line, without a line feed
    } else {
        return false;
    }
    return true;
}

// The length of a line the slow way, for the lines that quickLine leaves:
// up to the next line feed, or the end-of-file byte before it, which then
// ends the list.
std::size_t slowLine(std::string_view list, ListBits& bits, std::size_t start) {
    const std::string_view rest = list.substr(start, bits.end() - start);
    const std::size_t length = std::min(rest.find('\n'), rest.size());
    const std::size_t endOfFile = rest.substr(0, length).find(kEndOfFile);
    if (endOfFile == std::string_view::npos) return length;
    bits.endAt(start + endOfFile);
    return endOfFile;
}

// Calls onLine(const ScannedLine&) for every line of a list up to its
// end-of-file byte that is no comment and not empty.
template <typename OnLine>
[[gnu::always_inline]] inline void scanLines(std::string_view list, OnLine&& onLine) {
    ListBits bits(list);
    ScannedLine line;
    std::size_t length = 0;
    for (std::size_t start = 0; start < bits.end(); start += length + 1) {
        line.quick = quickLine(bits, start, length, line.commas);
        if (!line.quick) length = slowLine(list, bits, start);
        const std::string_view text(list.data() + start, length);
        if (text.empty() || text == "\r" || text.front() == ';') continue;
        line.start = start;
        // A line ends in one CR as a rule: the rest of withoutLineEnd only
        // when it does not.
        const bool oneReturn = text.size() >= 2 && text.back() == '\r' && text[text.size() - 2] != '\r';
        line.text = oneReturn ? text.substr(0, text.size() - 1) : withoutLineEnd(text);
        line.quick = line.quick && list.size() - start >= 2 * kBlock + 8;
        onLine(line);
    }
}

// The first seven commas of a scanned line.
LineCommas commasOf(const ScannedLine& line) {
    LineCommas commas;
    if (!line.quick) {
        for (std::size_t from = 0; commas.count < commas.at.size(); ++commas.count) {
            const std::size_t comma = line.text.find(',', from);
            if (comma == std::string_view::npos) break;
            commas.at[commas.count] = comma;
            from = comma + 1;
        }
        return commas;
    }
    uint64_t low = line.commas[0];
    uint64_t high = line.commas[1];
    for (std::size_t& at : commas.at) {
        commas.count += (low | high) != 0 ? 1 : 0;
        const bool inLow = low != 0;
        at = inLow ? static_cast<std::size_t>(std::countr_zero(low))
                   : kBlock + static_cast<std::size_t>(std::countr_zero(high));
        high = inLow ? high : high & (high - 1);
        low &= low - 1;
    }
    return commas;
}

// The fields of the most common lines of a quick scanned line quickly:
// seven commas, a number and a baud rate of few digits. Nothing when it is
// not such a line, which says nothing of whether it is a nodelist line.
std::optional<NodeFields> quickFields(std::string_view line, const LineCommas& commas) {
    const auto& at = commas.at;
    const std::size_t numberLength = at[1] - at[0] - 1;
    const std::size_t baudLength = at[6] - at[5] - 1;
    if (commas.count < kFixedFields || numberLength - 1 > 4 || baudLength - 1 > 7) return std::nullopt;
    const std::optional<Keyword> keyword = keywordIn(wordAt(line.data(), at[0]), at[0]);
    const uint64_t number = wordAt(line.data() + at[0] + 1, numberLength);
    const uint64_t value = digitsValue(number, numberLength);  // 1 to 5 digits
    if (!keyword || !allDigitsIn(number, numberLength) || value > 0xFFFF ||
        !allDigitsIn(wordAt(line.data() + at[5] + 1, baudLength), baudLength)) {
        return std::nullopt;
    }
    auto between = [&](std::size_t from, std::size_t to) {
        return std::string_view(line.data() + from, to - from);
    };
    return NodeFields{.keyword = *keyword,
                      .number = static_cast<uint16_t>(value),
                      .systemName = between(at[1] + 1, at[2]),
                      .place = between(at[2] + 1, at[3]),
                      .sysop = between(at[3] + 1, at[4]),
                      .phone = between(at[4] + 1, at[5]),
                      .baud = between(at[5] + 1, at[6]),
                      .flags = between(at[6] + 1, line.size())};
}

// The fields of a scanned line, as splitNodelistLine gives them.
std::optional<NodeFields> fieldsOf(const ScannedLine& line) {
    const LineCommas commas = commasOf(line);
    std::optional<NodeFields> fields = line.quick ? quickFields(line.text, commas) : std::nullopt;
    return fields ? fields : fieldsAtCommas(line.text, commas);
}

// What an index takes of the most common lines of a quick scanned line,
// with only the commas it needs found: the first two around the number,
// and the sixth and seventh around the baud rate, counted from the third,
// which ends the system name, so that they are found in one word of bits.
// Nothing when it is not such a line, which says nothing of whether it is
// a nodelist line.
[[gnu::always_inline]] inline std::optional<NodeLine> quickNodeLine(const ScannedLine& line) {
    const char* bytes = line.text.data();
    auto next = [](uint64_t bits) { return bits & (bits - 1); };
    auto at = [](uint64_t bits) { return static_cast<std::size_t>(std::countr_zero(bits)); };
    const uint64_t first = line.commas[0];
    const uint64_t third = next(next(first));
    const std::size_t systemEnd = at(third);
    if (third == 0 || systemEnd >= kBlock - 1) return std::nullopt;
    const uint64_t afterSystem = bitsFrom(first, line.commas[1], static_cast<unsigned>(systemEnd + 1));
    const uint64_t sixth = next(next(afterSystem));
    const uint64_t seventh = next(sixth);
    if (seventh == 0) return std::nullopt;
    const std::size_t keywordEnd = at(first);
    const std::size_t numberLength = at(next(first)) - keywordEnd - 1;
    const std::size_t baudStart = systemEnd + 2 + at(sixth);
    const std::size_t baudLength = at(seventh) - at(sixth) - 1;
    if (numberLength - 1 > 4 || baudLength - 1 > 7) return std::nullopt;
    const std::optional<Keyword> keyword = keywordIn(wordAt(bytes, keywordEnd), keywordEnd);
    const uint64_t number = wordAt(bytes + keywordEnd + 1, numberLength);
    const uint64_t value = digitsValue(number, numberLength);
    if (!keyword || !allDigitsIn(number, numberLength) || value > 0xFFFF ||
        !allDigitsIn(wordAt(bytes + baudStart, baudLength), baudLength)) {
        return std::nullopt;
    }
    return NodeLine{.start = line.start,
                    .length = line.text.size(),
                    .number = static_cast<uint16_t>(value),
                    .keyword = *keyword};
}

}  // namespace

std::optional<NodeFields> splitNodelistLine(std::string_view line) {
    line = withoutLineEnd(line);
    if (line.empty() || line.front() == ';') return std::nullopt;
    return fieldsOf(ScannedLine{.text = line});
}

bool isNodelistLine(std::string_view line) { return splitNodelistLine(line).has_value(); }

std::size_t readNodelistLines(std::string_view list,
                              const std::function<bool(std::size_t, const NodeFields&)>& node) {
    std::size_t passed = 0;
    scanLines(list, [&](const ScannedLine& line) {
        const std::optional<NodeFields> fields = fieldsOf(line);
        if (!fields || !node(line.start, *fields)) ++passed;
    });
    return passed;
}

namespace {

// readNodeLines, to be compiled for the processor at hand.
[[gnu::always_inline]] inline std::size_t readNodeLinesHere(
    std::string_view list, const std::function<void(std::span<const NodeLine>)>& take) {
    std::array<NodeLine, kBatch> batch;
    std::size_t filled = 0;
    std::size_t passed = 0;
    scanLines(list, [&](const ScannedLine& line) {
        std::optional<NodeLine> node = line.quick ? quickNodeLine(line) : std::nullopt;
        if (!node) {
            const std::optional<NodeFields> fields = fieldsOf(line);
            if (!fields) {
                ++passed;
                return;
            }
            node = NodeLine{.start = line.start, .length = line.text.size(), .number = fields->number,
                            .keyword = fields->keyword};
        }
        batch[filled++] = *node;
        if (filled == batch.size()) {
            take(std::span<const NodeLine>(batch.data(), filled));
            filled = 0;
        }
    });
    if (filled > 0) take(std::span<const NodeLine>(batch.data(), filled));
    return passed;
}

[[gnu::flatten]] std::size_t readNodeLinesPlain(std::string_view list,
                               const std::function<void(std::span<const NodeLine>)>& take) {
    return readNodeLinesHere(list, take);
}

#if defined(__x86_64__)
// With the bit instructions of the processors of the last ten years (BMI1,
// BMI2): a shift by a count, a lowest bit cleared, trailing zeros counted,
// one step each.
__attribute__((target("popcnt,bmi,bmi2"), flatten)) std::size_t readNodeLinesWide(
    std::string_view list, const std::function<void(std::span<const NodeLine>)>& take) {
    return readNodeLinesHere(list, take);
}

const bool kBitSteps = __builtin_cpu_supports("bmi") && __builtin_cpu_supports("bmi2") &&
                       __builtin_cpu_supports("popcnt");
#endif

}  // namespace

std::size_t readNodeLines(std::string_view list, const std::function<void(std::span<const NodeLine>)>& take) {
#if defined(__x86_64__)
    if (kBitSteps) return readNodeLinesWide(list, take);
#endif
    return readNodeLinesPlain(list, take);
}

namespace {

// afterLines and afterListLines (`kEnds`), to be compiled for the processor
// at hand.
template <bool kEnds>
[[gnu::always_inline]] inline std::optional<std::size_t> afterLinesHere(std::string_view text, std::size_t& end,
                                                                        std::size_t from, std::size_t count) {
    std::size_t at = from;
    // The last block goes to the plain loop: a last line without its line end
    // that fills it to the end is still a line.
    while (count > 0 && end - at > kBlock) {
        const BlockMasks masks = masksOf(text.data() + at);
        if (kEnds && masks.ending) {
            end = at + std::string_view(text.data() + at, kBlock).find(kEndOfFile);
            continue;  // the same block again, to its new end
        }
        uint64_t lineFeeds = masks.lineFeeds;
        const auto here = static_cast<std::size_t>(std::popcount(lineFeeds));
        if (here < count) {
            count -= here;
            at += kBlock;
            continue;
        }
        for (; count > 1; --count) lineFeeds &= lineFeeds - 1;
        return at + static_cast<std::size_t>(std::countr_zero(lineFeeds)) + 1;
    }
    const std::string_view rest(text.data() + at, end - at);
    if (kEnds) end = at + std::min(rest.find(kEndOfFile), rest.size());
    if (kEnds && count > 0 && at == end && at > from && text[at - 1] != '\n') {
        // The blocks went into a last line that the end-of-file byte cuts
        // where a block ends: a line all the same.
        return count == 1 ? std::optional<std::size_t>(at) : std::nullopt;
    }
    for (; count > 0; --count) {
        if (at == end) return std::nullopt;
        at = std::min(text.substr(0, end).find('\n', at), end - 1) + 1;
    }
    return at;
}

template <bool kEnds>
std::optional<std::size_t> afterLinesPlain(std::string_view text, std::size_t& end, std::size_t from,
                                           std::size_t count) {
    return afterLinesHere<kEnds>(text, end, from, count);
}

#if defined(__x86_64__)
// Counting the line feeds of a block is one step where the processor has one.
template <bool kEnds>
__attribute__((target("popcnt"))) std::optional<std::size_t> afterLinesCounted(std::string_view text,
                                                                               std::size_t& end,
                                                                               std::size_t from,
                                                                               std::size_t count) {
    return afterLinesHere<kEnds>(text, end, from, count);
}

const bool kCounts = __builtin_cpu_supports("popcnt");
#endif

template <bool kEnds>
std::optional<std::size_t> afterLinesOf(std::string_view text, std::size_t& end, std::size_t from,
                                        std::size_t count) {
#if defined(__x86_64__)
    if (kCounts) return afterLinesCounted<kEnds>(text, end, from, count);
#endif
    return afterLinesPlain<kEnds>(text, end, from, count);
}

}  // namespace

std::optional<std::size_t> afterLines(std::string_view text, std::size_t from, std::size_t count) {
    std::size_t end = text.size();
    return afterLinesOf<false>(text, end, from, count);
}

std::optional<std::size_t> afterListLines(std::string_view list, std::size_t& end, std::size_t from,
                                          std::size_t count) {
    return afterLinesOf<true>(list, end, from, count);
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
