// The thanks template read whole from its file, as a message gets it: with
// no macro in it the text is the template with its NUL bytes left out and
// every line end (CR LF, a lone CR, a lone LF) made CR LF, up to the
// template's limit; and there is never a NUL nor a lone CR or LF in it.
// (A CR and an LF that only NUL bytes part are one line end.)
#include <stdlib.h>

#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <string>
#include <string_view>

#include "netmail/thanks_rescan.h"

namespace {

// The same rules written plainly, on a template without '%': the NUL bytes
// go first, so a CR and an LF that only a NUL parted are one line end.
std::string model(std::string_view input) {
    std::string bytes(input);
    std::erase(bytes, '\0');
    std::string text;
    for (std::size_t i = 0; i < bytes.size(); ++i) {
        const char c = bytes[i];
        if (c == '\r' || c == '\n') {
            text += "\r\n";
            if (c == '\r' && i + 1 < bytes.size() && bytes[i + 1] == '\n') ++i;
            continue;
        }
        text += c;
    }
    return text;
}

void checkLineEnds(const std::string& text) {
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '\0') std::abort();
        if (text[i] == '\r' && (i + 1 == text.size() || text[i + 1] != '\n')) std::abort();
        if (text[i] == '\n' && (i == 0 || text[i - 1] != '\r')) std::abort();
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
    static const std::string settings = [] {
        std::string pattern = "/tmp/varo-fuzz-XXXXXX";
        if (mkdtemp(pattern.data()) == nullptr) std::abort();
        return pattern + "/VARO.SYS";
    }();
    const std::string_view input(reinterpret_cast<const char*>(data), size);
    const std::string templatePath = netmail::thanksTemplatePath(settings);
    std::ofstream(templatePath, std::ios::binary | std::ios::trunc) << input;
    netmail::ThanksValues values;
    values.toFirstName = "Ann";
    values.toNode = "2:240/17";
    const std::string text = netmail::thanksText(templatePath, values);
    checkLineEnds(text);
    if (input.find('%') == std::string_view::npos && input.size() <= 4096 &&
        text != model(input)) {
        std::abort();
    }
    return 0;
}
