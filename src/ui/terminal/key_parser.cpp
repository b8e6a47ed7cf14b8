#include "ui/terminal/key_parser.h"

#include <optional>

#include "ui/cp437.h"

namespace ui {
namespace {

constexpr char kEscByte = '\x1b';
// Longer sequences than any key sends are garbage: they are dropped.
constexpr std::size_t kMaxSequence = 32;

// What the bytes at the front of the held input make.
struct Match {
    bool needMore = false;     // a sequence has begun and may go on
    std::size_t consumed = 0;  // bytes used (dropped ones included)
    std::optional<InputEvent> event;
    bool overlong = false;  // the rest of a too long sequence is still to come
};

Match needMore() { return Match{true, 0, std::nullopt}; }
Match drop(std::size_t n) { return Match{false, n, std::nullopt}; }
Match dropOverlong(std::size_t n) { return Match{false, n, std::nullopt, true}; }
Match keyOf(std::size_t n, Key k) { return Match{false, n, InputEvent{InputEvent::Kind::Key, k}}; }

// Parameter and intermediate bytes go on a sequence; a byte of 0x40-0x7E ends it.
bool continuesSequence(char b) { return b >= 0x20 && b <= 0x3F; }
bool endsSequence(char b) { return b >= 0x40 && b <= 0x7E; }

// Buttons as xterm codes them; motion, middle button and releases are not
// events for the program.
std::optional<Key> mouseKey(int code, bool release) {
    if (release || (code & 32) != 0 || (code & 128) != 0) return std::nullopt;
    const int button = code & 3;
    if ((code & 64) != 0) {
        if (button == 0) return key::kWheelUp;
        if (button == 1) return key::kWheelDown;
        return std::nullopt;
    }
    if (button == 0) return key::kMouseLeft;
    if (button == 2) return key::kMouseRight;
    return std::nullopt;
}

Match mouseEvent(std::size_t n, int code, bool release, int x, int y) {
    const std::optional<Key> k = mouseKey(code, release);
    if (!k || x < 1 || y < 1) return drop(n);
    return Match{false, n, InputEvent{InputEvent::Kind::Mouse, *k, y - 1, x - 1}};
}

// The numbers of a parameter string such as "1;5"; empty ones are 0.
// False when it holds anything but digits and ';'.
bool parseNumbers(std::string_view params, int* numbers, int count) {
    int index = 0;
    for (int i = 0; i < count; ++i) numbers[i] = 0;
    for (char c : params) {
        if (c == ';') {
            if (++index >= count) return false;
        } else if (c >= '0' && c <= '9') {
            if (numbers[index] < 10000) numbers[index] = numbers[index] * 10 + (c - '0');
        } else {
            return false;
        }
    }
    return true;
}

std::optional<Key> tildeKey(int number) {
    switch (number) {
        case 1:
        case 7:
            return key::kHome;
        case 2:
            return key::kIns;
        case 3:
            return key::kDel;
        case 4:
        case 8:
            return key::kEnd;
        case 5:
            return key::kPgUp;
        case 6:
            return key::kPgDn;
        case 11:
        case 12:
        case 13:
        case 14:
        case 15:
            return key::kF1 + (number - 11);
        case 17:
        case 18:
        case 19:
        case 20:
        case 21:
            return key::kF6 + (number - 17);
        default:
            return std::nullopt;
    }
}

// Final letters of CSI and SS3 sequences; modifiers ("\e[1;5A") are ignored.
std::optional<Key> letterKey(char final) {
    switch (final) {
        case 'A':
            return key::kUp;
        case 'B':
            return key::kDown;
        case 'C':
            return key::kRight;
        case 'D':
            return key::kLeft;
        case 'H':
            return key::kHome;
        case 'F':
            return key::kEnd;
        case 'P':
            return key::kF1;
        case 'Q':
            return key::kF2;
        case 'R':
            return key::kF3;
        case 'S':
            return key::kF4;
        case 'Z':
            return key::kShiftTab;
        default:
            return std::nullopt;
    }
}

// "\e[M" and three bytes: button, column and row, each plus 32.
Match matchX10Mouse(std::string_view s) {
    if (s.size() < 6) return needMore();
    const auto byte = [&](std::size_t i) { return static_cast<uint8_t>(s[i]) - 32; };
    const int code = byte(3);
    return mouseEvent(6, code, (code & 3) == 3 && (code & 64) == 0, byte(4), byte(5));
}

// A sequence that is still going on past the longest a key sends: it is
// dropped whole, every parameter or intermediate byte up to and with its
// final byte, whether it came in one read or was cut by the reads (then the
// rest is dropped as it comes). `at` is where the key's own grammar ended.
Match dropOverlongFrom(std::string_view s, std::size_t at) {
    while (at < s.size() && continuesSequence(s[at])) ++at;
    if (at == s.size()) return dropOverlong(at);
    return drop(at + (endsSequence(s[at]) ? 1 : 0));
}

// "\e[" parameters, intermediates and a final byte; s starts with "\e[".
Match matchCsi(std::string_view s) {
    if (s.size() < 3) return needMore();
    if (s[2] == '[') {  // the Linux console's F1-F5: "\e[[A".."\e[[E"
        if (s.size() < 4) return needMore();
        if (s[3] >= 'A' && s[3] <= 'E') return keyOf(4, key::kF1 + (s[3] - 'A'));
        return drop(3);
    }
    if (s[2] == 'M') return matchX10Mouse(s);
    std::size_t i = 2;
    while (i < s.size() && s[i] >= 0x30 && s[i] <= 0x3F) ++i;
    const std::size_t paramsEnd = i;
    while (i < s.size() && s[i] >= 0x20 && s[i] <= 0x2F) ++i;
    if (i > kMaxSequence) return dropOverlongFrom(s, i);
    if (i >= s.size()) return needMore();
    const char final = s[i];
    if (!endsSequence(final)) return drop(i);  // broken off: the byte stands alone
    const std::size_t n = i + 1;
    if (n > kMaxSequence) return drop(n);
    if (paramsEnd != i) return drop(n);  // intermediates: no key sends them
    std::string_view params = s.substr(2, paramsEnd - 2);
    int numbers[3];
    if (!params.empty() && params[0] == '<') {  // SGR mouse "\e[<b;x;yM", 'm' on release
        if ((final != 'M' && final != 'm') || !parseNumbers(params.substr(1), numbers, 3)) {
            return drop(n);
        }
        return mouseEvent(n, numbers[0], final == 'm', numbers[1], numbers[2]);
    }
    if (!parseNumbers(params, numbers, 3)) return drop(n);
    // A letter key carries at most "1;modifier"; "\e[12;40R" is a cursor report.
    if (final != '~' && numbers[0] > 1) return drop(n);
    const std::optional<Key> k = final == '~' ? tildeKey(numbers[0]) : letterKey(final);
    return k ? keyOf(n, *k) : drop(n);
}

// "\eO", optional modifier digits, and a final letter; s starts with "\eO".
Match matchSs3(std::string_view s) {
    std::size_t i = 2;
    while (i < s.size() && ((s[i] >= '0' && s[i] <= '9') || s[i] == ';')) ++i;
    if (i > kMaxSequence) return dropOverlongFrom(s, i);
    if (i >= s.size()) return needMore();
    const char final = s[i];
    if (!endsSequence(final)) return drop(i);
    if (i + 1 > kMaxSequence) return drop(i + 1);
    if (final == 'M') return keyOf(i + 1, key::kEnter);  // keypad Enter
    const std::optional<Key> k = final == 'Z' ? std::nullopt : letterKey(final);
    return k ? keyOf(i + 1, *k) : drop(i + 1);
}

// A character of two to four bytes; s starts with a byte >= 0x80.
Match matchUtf8(std::string_view s) {
    const Match refused{false, 0, InputEvent{InputEvent::Kind::Refused}};
    const auto lead = static_cast<uint8_t>(s[0]);
    std::size_t length = 0;
    if (lead >= 0xC2 && lead <= 0xDF) {
        length = 2;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        length = 3;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        length = 4;
    } else {
        Match m = refused;
        m.consumed = 1;
        return m;
    }
    for (std::size_t i = 1; i < length; ++i) {
        if (i >= s.size()) return needMore();
        if ((static_cast<uint8_t>(s[i]) & 0xC0) != 0x80) {
            Match m = refused;
            m.consumed = i;
            return m;
        }
    }
    // A character CP437 lacks comes back as '?'; the pictures of the control
    // bytes would act as control keys, so they are refused too.
    const std::string converted = utf8ToCp437(s.substr(0, length));
    Match m = refused;
    m.consumed = length;
    if (converted.size() == 1 && static_cast<uint8_t>(converted[0]) >= 0x80) {
        m.event = InputEvent{InputEvent::Kind::Key, static_cast<uint8_t>(converted[0])};
    }
    return m;
}

// The characters that Alt turns into a chord: ESC and the character at once.
bool isAltChord(char b) { return b >= 0x20 && b <= 0x7E; }

Match match(std::string_view s) {
    const auto first = static_cast<uint8_t>(s[0]);
    if (first == kEscByte) {
        if (s.size() < 2) return needMore();
        if (s[1] == '[') return matchCsi(s);
        if (s[1] == 'O') return matchSs3(s);
        if (isAltChord(s[1])) return keyOf(2, key::alt(s[1]));
        return keyOf(1, key::kEsc);  // Esc typed ahead of another key
    }
    if (first >= 0x80) return matchUtf8(s);
    switch (first) {
        case 0x7F:
        case 0x08:
            return keyOf(1, key::kBackspace);
        case '\r':
            return keyOf(1, key::kEnter);
        case '\n':
            return keyOf(1, key::kCtrlEnter);
        default:
            return keyOf(1, first);
    }
}

}  // namespace

void KeyParser::feed(std::string_view bytes) {
    held_.append(bytes);
    parseHeld();
}

void KeyParser::parseHeld() {
    std::size_t pos = 0;
    while (pos < held_.size()) {
        if (droppingOverlong_) {
            pos = skipOverlongRest(pos);
            continue;
        }
        Match m = match(std::string_view(held_).substr(pos));
        if (m.needMore) break;
        pos += m.consumed;
        droppingOverlong_ = m.overlong;
        if (m.event) events_.push_back(*m.event);
    }
    held_.erase(0, pos);
}

std::size_t KeyParser::skipOverlongRest(std::size_t pos) {
    while (pos < held_.size() && continuesSequence(held_[pos])) ++pos;
    if (pos < held_.size()) {
        if (endsSequence(held_[pos])) ++pos;
        droppingOverlong_ = false;
    }
    return pos;
}

void KeyParser::onTimeout() {
    droppingOverlong_ = false;
    if (held_.empty()) return;
    if (held_[0] != kEscByte) {
        events_.push_back(InputEvent{InputEvent::Kind::Refused});  // a character cut off
    } else if (held_.size() == 1) {
        events_.push_back(InputEvent{InputEvent::Kind::Key, key::kEsc});
    } else if (held_.size() == 2) {
        // Alt and '[' or 'O': the start of a sequence that never went on.
        events_.push_back(InputEvent{InputEvent::Kind::Key, key::alt(held_[1])});
    }  // a longer sequence cut off by the silence is dropped
    held_.clear();
}

InputEvent KeyParser::take() {
    if (events_.empty()) return InputEvent{};
    InputEvent e = events_.front();
    events_.pop_front();
    return e;
}

void KeyParser::clear() {
    droppingOverlong_ = false;
    held_.clear();
    events_.clear();
}

}  // namespace ui
