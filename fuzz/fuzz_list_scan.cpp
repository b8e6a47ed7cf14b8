// The multi-list scan on the headless screen: the result shown for a list is
// its first piece of at most 149 bytes that starts a line and whose base name
// is the chosen name's (letter case counting), cut to 31 bytes before its
// line end; "Not found!" when there is none. The input is the chosen name's
// line, then the list.
#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

#include "ui/kit_state.h"
#include "fido/line_terms.h"
#include "filelist/list_scan.h"
#include "platform/files.h"
#include "platform/piece_splitter.h"
#include "platform/rundir.h"
#include "platform/directory.h"
#include "platform/text.h"
#include "settings/config.h"
#include "ui/headless_backend.h"
#include "ui/screen.h"

namespace {

// Keeps the result row when the question is asked, and answers no.
class Answering : public ui::HeadlessBackend {
public:
    ui::Key readKey(int timeoutMs) override {
        if (timeoutMs >= 0) return ui::key::kNone;
        shown = ui::rowText(7).substr(27, 31);
        return 'N';
    }
    std::string shown;
};

Answering screen;

std::string expectedResult(std::string_view list, std::string_view base) {
    platform::PieceSplitter splitter(149);
    std::string result = "Not found!   ";
    const auto onPiece = [&](const platform::LinePiece& piece) {
        if (piece.continuesLine || fido::baseName(piece.bytes) != base ||
            (piece.bytes.size() > base.size() && piece.bytes[base.size()] != '.' &&
             piece.bytes[base.size()] != ' ')) {
            return true;
        }
        std::string_view shown = piece.bytes.substr(0, 31);
        result = std::string(shown.substr(0, shown.find_first_of("\r\n")));
        return false;
    };
    if (splitter.feed(list, onPiece)) splitter.finish(onPiece);
    result.resize(31, ' ');
    return result;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
    std::string_view input(reinterpret_cast<const char*>(data), size);
    const std::size_t lineEnd = input.find('\n');
    if (lineEnd == std::string_view::npos) return 0;
    const std::string name = platform::trimmed(input.substr(0, std::min<std::size_t>(lineEnd, 12)));
    const std::string_view list = input.substr(lineEnd + 1);
    const std::string_view base = fido::baseName(name);
    if (name.empty() || base.empty() || name.find_first_of("\r\n\t") != std::string::npos) return 0;
    for (char c : name) {
        if (static_cast<unsigned char>(c) < 0x20) return 0;  // shown in the title, not compared
    }

    ui::resetKit(screen);
    const std::string path = platform::joinPath(platform::runDirectory(), "LIST.TXT");
    platform::replaceFile(path, std::vector<uint8_t>(list.begin(), list.end()));
    settings::Config config = settings::defaultConfig();
    config.filelists[0] = {path, "LIST"};
    filelist::scanOtherLists(filelist::ScanMode::Scan, name, config, "");
    std::string shown = screen.shown;
    // The percentage the result was written over stays beyond "Not found!   ".
    const std::string expected = expectedResult(list, base);
    if (expected.rfind("Not found!", 0) == 0) shown.replace(13, std::string::npos, 18, ' ');
    if (shown != expected) std::abort();
    return 0;
}
