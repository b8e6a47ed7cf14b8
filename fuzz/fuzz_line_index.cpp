// The filelist loader on the headless screen: any file loads, and its
// indexed lines, read back, follow each other and cover every byte of the
// file exactly once, none longer than a line piece, a line feed only at a
// line's end.
#include <stdlib.h>
#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <string>
#include <string_view>

#include "filelist/line_index.h"
#include "ui/headless_backend.h"
#include "ui/kit_state.h"
#include "ui/window.h"

namespace {

const std::string& listPath() {
    static const std::string path = [] {
        std::string pattern = "/tmp/varo-fuzz-XXXXXX";
        if (mkdtemp(pattern.data()) == nullptr) std::abort();
        return pattern + "/LIST.TXT";
    }();
    return path;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
    static ui::HeadlessBackend screen;
    ui::resetKit(screen);
    const std::string_view input(reinterpret_cast<const char*>(data), size);
    std::ofstream(listPath(), std::ios::binary | std::ios::trunc) << input;

    filelist::LineIndex index;
    ui::WindowId window = ui::kNoWindow;
    if (!filelist::loadLineIndex(listPath(), index, window)) std::abort();
    std::string joined;
    for (int64_t line = 0; line < index.lineCount; ++line) {
        if (index.offsets[line] != static_cast<int64_t>(joined.size())) std::abort();
        const std::string piece = filelist::readIndexedLine(index, line);
        if (piece.size() > filelist::kPieceBytes) std::abort();
        const std::size_t feed = piece.find('\n');
        if (feed != std::string::npos && feed + 1 != piece.size()) std::abort();
        // Only the very last read may come back empty.
        if (piece.empty() && line + 1 != index.lineCount) std::abort();
        joined += piece;
    }
    if (joined != input) std::abort();
    ui::closeWindow(window);
    return 0;
}
