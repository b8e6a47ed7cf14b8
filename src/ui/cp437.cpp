#include "ui/cp437.h"

#include <array>

namespace ui {
namespace {

// The glyph of every CP437 byte as the PC's character generator draws it;
// the control bytes 0x01-0x1F and 0x7F have pictures on a PC screen.
// clang-format off
constexpr std::array<char16_t, 256> kGlyphs = {
    u' ', u'☺', u'☻', u'♥', u'♦', u'♣', u'♠', u'•', u'◘', u'○', u'◙', u'♂', u'♀', u'♪', u'♫', u'☼',  // 0x00
    u'►', u'◄', u'↕', u'‼', u'¶', u'§', u'▬', u'↨', u'↑', u'↓', u'→', u'←', u'∟', u'↔', u'▲', u'▼',  // 0x10
    u' ', u'!', u'"', u'#', u'$', u'%', u'&', u'\'', u'(', u')', u'*', u'+', u',', u'-', u'.', u'/',  // 0x20
    u'0', u'1', u'2', u'3', u'4', u'5', u'6', u'7', u'8', u'9', u':', u';', u'<', u'=', u'>', u'?',  // 0x30
    u'@', u'A', u'B', u'C', u'D', u'E', u'F', u'G', u'H', u'I', u'J', u'K', u'L', u'M', u'N', u'O',  // 0x40
    u'P', u'Q', u'R', u'S', u'T', u'U', u'V', u'W', u'X', u'Y', u'Z', u'[', u'\\', u']', u'^', u'_',  // 0x50
    u'`', u'a', u'b', u'c', u'd', u'e', u'f', u'g', u'h', u'i', u'j', u'k', u'l', u'm', u'n', u'o',  // 0x60
    u'p', u'q', u'r', u's', u't', u'u', u'v', u'w', u'x', u'y', u'z', u'{', u'|', u'}', u'~', u'⌂',  // 0x70
    u'Ç', u'ü', u'é', u'â', u'ä', u'à', u'å', u'ç', u'ê', u'ë', u'è', u'ï', u'î', u'ì', u'Ä', u'Å',  // 0x80
    u'É', u'æ', u'Æ', u'ô', u'ö', u'ò', u'û', u'ù', u'ÿ', u'Ö', u'Ü', u'¢', u'£', u'¥', u'₧', u'ƒ',  // 0x90
    u'á', u'í', u'ó', u'ú', u'ñ', u'Ñ', u'ª', u'º', u'¿', u'⌐', u'¬', u'½', u'¼', u'¡', u'«', u'»',  // 0xA0
    u'░', u'▒', u'▓', u'│', u'┤', u'╡', u'╢', u'╖', u'╕', u'╣', u'║', u'╗', u'╝', u'╜', u'╛', u'┐',  // 0xB0
    u'└', u'┴', u'┬', u'├', u'─', u'┼', u'╞', u'╟', u'╚', u'╔', u'╩', u'╦', u'╠', u'═', u'╬', u'╧',  // 0xC0
    u'╨', u'╤', u'╥', u'╙', u'╘', u'╒', u'╓', u'╫', u'╪', u'┘', u'┌', u'█', u'▄', u'▌', u'▐', u'▀',  // 0xD0
    u'α', u'ß', u'Γ', u'π', u'Σ', u'σ', u'µ', u'τ', u'Φ', u'Θ', u'Ω', u'δ', u'∞', u'φ', u'ε', u'∩',  // 0xE0
    u'≡', u'±', u'≥', u'≤', u'⌠', u'⌡', u'÷', u'≈', u'°', u'∙', u'·', u'√', u'ⁿ', u'²', u'■', u'\u00A0',  // 0xF0
};
// clang-format on

// Characters that look the same as a CP437 glyph but have their own code
// point: Greek letters typed for the PC's maths signs.
struct Alias {
    char32_t codePoint;
    uint8_t byte;
};
constexpr Alias kAliases[] = {
    {U'\u03B2', 0xE1},  // Greek beta, drawn as the sharp s
    {U'\u03BC', 0xE6},  // Greek mu, drawn as the micro sign
    {U'\u2126', 0xEA},  // ohm sign, drawn as Omega
    {U'\u2211', 0xE4},  // n-ary summation, drawn as Sigma
};

void appendUtf8(std::string& out, char32_t c) {
    if (c < 0x80) {
        out += static_cast<char>(c);
    } else if (c < 0x800) {
        out += static_cast<char>(0xC0 | (c >> 6));
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else {
        out += static_cast<char>(0xE0 | (c >> 12));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    }
}

// Decodes one UTF-8 character at `pos`, advancing it; malformed input gives
// -1 and skips one byte.
long decodeUtf8(std::string_view s, std::size_t& pos) {
    const auto lead = static_cast<uint8_t>(s[pos++]);
    int extra = 0;
    char32_t c = 0;
    if (lead < 0x80) return lead;
    if (lead >= 0xC2 && lead <= 0xDF) {
        extra = 1;
        c = lead & 0x1F;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        extra = 2;
        c = lead & 0x0F;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        extra = 3;
        c = lead & 0x07;
    } else {
        return -1;
    }
    const std::size_t start = pos;
    for (int i = 0; i < extra; ++i) {
        if (pos >= s.size() || (static_cast<uint8_t>(s[pos]) & 0xC0) != 0x80) {
            pos = start;
            return -1;
        }
        c = (c << 6) | (static_cast<uint8_t>(s[pos++]) & 0x3F);
    }
    // Overlong forms and surrogates are not characters.
    if ((extra == 2 && c < 0x800) || (extra == 3 && (c < 0x10000 || c > 0x10FFFF)) ||
        (c >= 0xD800 && c <= 0xDFFF)) {
        return -1;
    }
    return static_cast<long>(c);
}

}  // namespace

char32_t cp437ToUnicode(uint8_t byte) { return kGlyphs[byte]; }

int unicodeToCp437(char32_t codePoint) {
    if (codePoint < 0x80) return static_cast<int>(codePoint);
    for (int byte = 0; byte < 256; ++byte) {
        if (kGlyphs[byte] == codePoint) return byte;
    }
    for (const Alias& alias : kAliases) {
        if (alias.codePoint == codePoint) return alias.byte;
    }
    return -1;
}

std::string cp437ToUtf8(std::string_view bytes) {
    std::string out;
    out.reserve(bytes.size());
    // Printable ASCII is its own glyph: taken a run at a time.
    const auto printable = [](char b) { return b >= 0x20 && b < 0x7F; };
    for (std::size_t at = 0; at < bytes.size();) {
        std::size_t end = at;
        while (end < bytes.size() && printable(bytes[end])) ++end;
        out.append(bytes.substr(at, end - at));
        if (end < bytes.size()) appendUtf8(out, cp437ToUnicode(static_cast<uint8_t>(bytes[end++])));
        at = end;
    }
    return out;
}

std::string utf8ToCp437(std::string_view utf8) {
    std::string out;
    out.reserve(utf8.size());
    std::size_t pos = 0;
    while (pos < utf8.size()) {
        const long c = decodeUtf8(utf8, pos);
        const int byte = c < 0 ? -1 : unicodeToCp437(static_cast<char32_t>(c));
        out += byte < 0 ? '?' : static_cast<char>(byte);
    }
    return out;
}

}  // namespace ui
