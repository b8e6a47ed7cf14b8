/*
 * Trims, searches, replaces and converts text one byte at a time. Every case-blind function here
 * ends in findNoCase, which folds both sides through a table built at compile time. Trimming rests
 * on trimmedView, whose result points into the caller's text and is valid only while that text
 * lives unchanged.
 */
#include "platform/text.h"

#include <climits>

namespace platform {

namespace {

// Upper case first, lower case second; caseTable depends on that order.
constexpr unsigned char kLetterPairs[][2] = {
    {0x80, 0x87}, {0x8E, 0x84}, {0x8F, 0x86}, {0x90, 0x82},
    {0x92, 0x91}, {0x99, 0x94}, {0x9A, 0x81}, {0xA5, 0xA4},
};

constexpr CaseTable caseTable() {
    CaseTable table{};
    for (int b = 0; b < 256; ++b) {
        table.lower[b] = static_cast<unsigned char>(b >= 'A' && b <= 'Z' ? b - 'A' + 'a' : b);
        table.upper[b] = static_cast<unsigned char>(b >= 'a' && b <= 'z' ? b - 'a' + 'A' : b);
    }
    // Must follow the loop above, which maps these bytes to themselves: 0x80 then gets lower 0x87,
    // and 0x87 gets upper 0x80.
    for (const auto& pair : kLetterPairs) {
        table.lower[pair[0]] = pair[1];
        table.upper[pair[1]] = pair[0];
    }
    return table;
}

bool isTrimmed(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }

bool isBlank(char c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
}

}  // namespace

constexpr CaseTable kCp437Case = caseTable();

std::string_view trimmedView(std::string_view text) {
    // The end is cut first, so a text of nothing but blanks leaves end at 0 and the second loop
    // stops at once with an empty view.
    std::size_t end = text.size();
    while (end > 0 && isTrimmed(text[end - 1])) --end;
    std::size_t begin = 0;
    while (begin < end && isTrimmed(text[begin])) ++begin;
    return text.substr(begin, end - begin);
}

void trim(std::string& text) {
    const std::string_view kept = trimmedView(text);
    const auto begin = static_cast<std::size_t>(kept.data() - text.data());
    // The tail goes first, while begin still counts from the old start of the text.
    text.erase(begin + kept.size());
    text.erase(0, begin);
}

std::string trimmed(std::string_view text) { return std::string(trimmedView(text)); }

std::size_t findNoCase(std::string_view haystack, std::string_view needle) {
    if (needle.size() > haystack.size()) return std::string::npos;
    // The sizes are unsigned; without the test above, a longer needle would wrap this round.
    const std::size_t last = haystack.size() - needle.size();
    for (std::size_t at = 0; at <= last; ++at) {
        std::size_t i = 0;
        while (i < needle.size() && foldCase(haystack[at + i]) == foldCase(needle[i])) ++i;
        if (i == needle.size()) return at;
    }
    return std::string::npos;
}

bool containsNoCase(std::string_view haystack, std::string_view needle) {
    return findNoCase(haystack, needle) != std::string::npos;
}

bool equalsNoCase(std::string_view a, std::string_view b) {
    return a.size() == b.size() && findNoCase(a, b) == 0;
}

int replaceAllNoCase(std::string& text, std::string_view from, std::string_view to) {
    if (from.empty()) return 0;
    std::string result;
    int count = 0;
    std::size_t start = 0;
    for (;;) {
        std::size_t at = findNoCase(std::string_view(text).substr(start), from);
        if (at == std::string::npos) break;
        // The search ran on the text from start on, so at is the length of the untouched piece
        // before the match, not a position in text.
        result.append(text, start, at);
        result.append(to);
        start += at + from.size();
        ++count;
    }
    if (count == 0) return 0;
    result.append(text, start, std::string::npos);
    text = std::move(result);
    return count;
}

long leadingNumber(std::string_view text) {
    std::size_t i = 0;
    while (i < text.size() && isBlank(text[i])) ++i;
    bool negative = false;
    if (i < text.size() && (text[i] == '+' || text[i] == '-')) {
        negative = text[i] == '-';
        ++i;
    }
    // Accumulate towards the sign so that LONG_MIN is reachable.
    long value = 0;
    for (; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i) {
        const int digit = text[i] - '0';
        if (negative) {
            // Tested before multiplying, since signed overflow is undefined. With a 64-bit long,
            // -922337203685477580 followed by 8 still passes and gives LONG_MIN exactly; followed
            // by 9 it returns here.
            if (value < (LONG_MIN + digit) / 10) return LONG_MIN;
            value = value * 10 - digit;
        } else {
            if (value > (LONG_MAX - digit) / 10) return LONG_MAX;
            value = value * 10 + digit;
        }
    }
    return value;
}

long digitsNumber(std::string_view text) {
    // Eighteen nines fit a 64-bit long, so the loop needs no overflow test.
    if (text.empty() || text.size() > 18) return 0;
    long value = 0;
    for (char c : text) {
        if (c < '0' || c > '9') return 0;
        value = value * 10 + (c - '0');
    }
    return value;
}

std::string toUpperAscii(std::string_view text) {
    std::string result(text);
    for (char& c : result) {
        if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    }
    return result;
}

}  // namespace platform
