// The loader of a filelist: the file stays on disk and only the start of
// each line is kept, so that a list of any length is viewed with one line
// in memory. A line is what one read returns: the bytes up to and including
// the next line feed, at most 119 of them, so a longer text line becomes
// several lines.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>

#include "platform/big_memory.h"
#include "platform/input_file.h"
#include "ui/window.h"

namespace filelist {

constexpr std::size_t kPieceBytes = 119;

// The table of line starts is taken in huge pages where the system gives
// them: filling it then costs a page fault for every 2 MiB, not every 4 KiB.
struct BigTableFree {
    std::size_t bytes = 0;
    void operator()(int64_t* table) const { platform::freeBig(table, bytes); }
};
using LineStarts = std::unique_ptr<int64_t[], BigTableFree>;

struct LineIndex {
    platform::InputFile stream;
    int64_t fileLength = 0;  // taken at opening, for the progress only
    // The lines, the read at the very end included: the last one (empty, or
    // a lone end-of-file mark 0x1A) is never shown.
    int64_t lineCount = 0;
    LineStarts offsets;  // where each line starts; offsets[0] is 0

    int64_t viewableLines() const { return lineCount - 1; }
};

// Opens `path`, opens the viewer window and reads the file once, noting
// where each line starts ("SCANNING"), then fills the table of the line
// starts ("Indexing"), with the progress in the window's title; Esc
// abandons. When loaded, the window stays open (`window`), titled
// "[ View & Request ]". Otherwise nothing is left open, the keys typed
// ahead are gone and a box has said what failed (Esc needs no box).
bool loadLineIndex(const std::string& path, LineIndex& index, ui::WindowId& window);

// Line i as one read returns it now: what is left of it when the file has
// shrunk since the load.
std::string readIndexedLine(const LineIndex& index, int64_t line);
// Line i is the rest of a text line longer than a read: the read before it
// ended without a line feed.
bool continuesLine(const LineIndex& index, int64_t line);

// The first line from `from` up to the last viewable one that holds `text`
// (letters without regard to case, as platform::foldCase, the whole line as read); -1 when
// none does. `reached` is told, now and then, the last line searched so far.
int64_t findLineWith(const LineIndex& index, int64_t from, std::string_view text,
                     const std::function<void(int64_t)>& reached = {});

}  // namespace filelist
