#include "platform/charset.h"

#include <iconv.h>

#include <algorithm>
#include <cerrno>

namespace platform {
namespace {

constexpr char kUnheldMark = '?';

// One conversion descriptor for the whole run; closed by the C library at
// exit. Invalid (iconv_t)-1 when the C library lacks the charset.
class Converter {
public:
    Converter(const char* to, const char* from) : cd_(iconv_open(to, from)) {}
    Converter(const Converter&) = delete;
    Converter& operator=(const Converter&) = delete;
    ~Converter() {
        if (ok()) iconv_close(cd_);
    }
    bool ok() const { return cd_ != reinterpret_cast<iconv_t>(-1); }

    // Converts as much of `in` as it can into `out`, from the initial state.
    // Returns the iconv result; `in` and `out` advance.
    std::size_t run(std::string_view& in, char*& out, std::size_t& outLeft) {
        iconv(cd_, nullptr, nullptr, nullptr, nullptr);
        char* from = const_cast<char*>(in.data());
        std::size_t inLeft = in.size();
        const std::size_t result = iconv(cd_, &from, &inLeft, &out, &outLeft);
        in.remove_prefix(in.size() - inLeft);
        return result;
    }

private:
    iconv_t cd_;
};

Converter& toCodePoints() {
    static Converter converter("UTF-32LE", "UTF-8");
    return converter;
}

Converter& toCp437() {
    static Converter converter("CP437", "UTF-8");
    return converter;
}

constexpr std::size_t kFailed = static_cast<std::size_t>(-1);

bool isContinuation(char c) { return (static_cast<unsigned char>(c) & 0xC0) == 0x80; }

// How many bytes the character at the start of `utf8` takes; a broken one
// (cut, overlong, no character at all) takes its first byte and the
// continuation bytes after it, so that it is shown as one mark.
std::size_t characterLength(std::string_view utf8) {
    std::size_t broken = 1;
    while (broken < utf8.size() && isContinuation(utf8[broken])) ++broken;
    Converter& decoder = toCodePoints();
    if (!decoder.ok()) return broken;
    std::string_view in = utf8.substr(0, 4);
    char codePoint[4];
    char* out = codePoint;
    std::size_t outLeft = sizeof codePoint;
    decoder.run(in, out, outLeft);  // stops after one character: no room for two
    return outLeft == 0 ? std::min<std::size_t>(4, utf8.size()) - in.size() : broken;
}

// Converts `utf8` into CP437, stopping at the first character it cannot
// convert; the rest is left in `utf8`.
void convertUntilUnheld(std::string_view& utf8, std::string& text) {
    const std::size_t before = text.size();
    text.resize(before + utf8.size());  // never more bytes than UTF-8 has
    char* out = text.data() + before;
    std::size_t outLeft = utf8.size();
    Converter& converter = toCp437();
    if (converter.ok()) {
        converter.run(utf8, out, outLeft);
    } else {
        // Without the C library's CP437 only ASCII is held.
        while (!utf8.empty() && static_cast<unsigned char>(utf8[0]) < 0x80) {
            *out++ = utf8[0];
            --outLeft;
            utf8.remove_prefix(1);
        }
    }
    text.resize(static_cast<std::size_t>(out - text.data()));
}

bool hasNonAscii(std::string_view bytes) {
    return std::any_of(bytes.begin(), bytes.end(),
                       [](char c) { return static_cast<unsigned char>(c) >= 0x80; });
}

}  // namespace

void Utf8Check::feed(std::string_view bytes) {
    if (!valid_) return;
    const bool ascii = !hasNonAscii(bytes);
    // Plain ASCII after whole characters needs no decoder: most lists are.
    if (ascii && pending_.empty()) return;
    nonAscii_ = nonAscii_ || !ascii;
    std::string text = pending_ + std::string(bytes);
    std::string_view in = text;
    Converter& decoder = toCodePoints();
    if (!decoder.ok()) {
        valid_ = false;
        return;
    }
    std::string codePoints(4 * 1024, '\0');
    while (!in.empty()) {
        char* out = codePoints.data();
        std::size_t outLeft = codePoints.size();
        if (decoder.run(in, out, outLeft) != kFailed) break;
        if (errno == E2BIG) continue;
        // EINVAL: a character cut at the end, for the next piece to finish.
        if (errno != EINVAL) valid_ = false;
        break;
    }
    pending_ = valid_ ? std::string(in) : std::string();
}

bool Utf8Check::isUtf8Text() const { return valid_ && pending_.empty() && nonAscii_; }

bool Utf8Check::stillValid() const { return valid_; }

bool isUtf8Text(std::string_view bytes) {
    Utf8Check check;
    check.feed(bytes);
    return check.isUtf8Text();
}

bool isUtf8Text(const std::function<std::size_t(char* into, std::size_t room)>& read) {
    constexpr std::size_t kBlockBytes = 256 * 1024;
    std::string block(kBlockBytes, '\0');
    Utf8Check check;
    for (std::size_t got; (got = read(block.data(), block.size())) > 0;) {
        check.feed(std::string_view(block.data(), got));
        if (!check.stillValid()) return false;
    }
    return check.isUtf8Text();
}

std::optional<std::string> toCp437Exact(std::string_view utf8) {
    std::string text;
    convertUntilUnheld(utf8, text);
    if (!utf8.empty()) return std::nullopt;
    return text;
}

ShownText toCp437Shown(std::string_view utf8) {
    ShownText shown;
    for (;;) {
        convertUntilUnheld(utf8, shown.text);
        if (utf8.empty()) break;
        shown.unheld.push_back(shown.text.size());
        shown.text += kUnheldMark;
        utf8.remove_prefix(characterLength(utf8));
    }
    return shown;
}

bool ShownText::holds(std::size_t from, std::size_t count) const {
    const auto first = std::lower_bound(unheld.begin(), unheld.end(), from);
    return first == unheld.end() || *first >= from + count;
}

}  // namespace platform
