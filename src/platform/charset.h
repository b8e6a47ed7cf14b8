// UTF-8 text beside the DOS code page: telling a UTF-8 filelist from a
// CP437 one, and bringing UTF-8 text into the CP437 that the screen and the
// request formats hold. The C library's converters (iconv, "CP437") do the
// work. This is the text encoding; the pictures the screen draws for each
// byte (control bytes included) are the ui layer's glyph table.
#pragma once

#include <cstddef>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace platform {

// Fed a file's bytes in pieces of any size (a character may be cut between
// two), tells whether the whole is UTF-8 text: valid UTF-8 that is not
// plain ASCII, for plain ASCII reads the same either way.
class Utf8Check {
public:
    void feed(std::string_view bytes);
    // All bytes fed so far are valid UTF-8 (the last character complete)
    // and at least one is not ASCII.
    bool isUtf8Text() const;
    // No byte fed so far was wrong (the last character may still be cut).
    bool stillValid() const;

private:
    std::string pending_;  // the start of a character cut at the end of a piece
    bool valid_ = true;
    bool nonAscii_ = false;
};

bool isUtf8Text(std::string_view bytes);

// The same for a whole file: `read` fills `into` with up to `room` of its
// next bytes and says how many; 0 at its end. Reading stops at the first
// byte that is no UTF-8.
bool isUtf8Text(const std::function<std::size_t(char* into, std::size_t room)>& read);

// The CP437 bytes of a UTF-8 text; nullopt when it is not valid UTF-8 or
// holds a character that CP437 lacks.
std::optional<std::string> toCp437Exact(std::string_view utf8);

// UTF-8 text as the CP437 screen shows it: every character CP437 lacks,
// and every byte that is no part of a valid character (a line cut in the
// middle of one), becomes '?', and its place in `text` is noted.
struct ShownText {
    std::string text;
    std::vector<std::size_t> unheld;  // ascending places in `text`
    // Every character of text[from, from + count) is the one in the UTF-8.
    bool holds(std::size_t from, std::size_t count) const;
};
ShownText toCp437Shown(std::string_view utf8);

}  // namespace platform
