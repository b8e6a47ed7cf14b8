#include "filelist/list_scan.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <deque>
#include <string>
#include <vector>

#include "core_fixture.h"
#include "settings/config.h"
#include "ui/keys.h"
#include "ui/palette.h"
#include "ui/screen.h"
#include "ui/window.h"

namespace {

using filelist::ScanMode;

// Keys typed while the lists are read reach only the scan's looks at the
// keyboard; the scripted keys answer the question afterwards, and the screen
// is kept as it was when the answer was waited for.
class TypedDuringScan : public ui::HeadlessBackend {
public:
    ui::Key readKey(int timeoutMs) override {
        if (timeoutMs != 0) {
            rowsAtQuestion.clear();
            for (int row = 0; row < ui::screenRows(); ++row)
                rowsAtQuestion.push_back(ui::rowText(row));
            return HeadlessBackend::readKey(timeoutMs);
        }
        if (typed.empty()) return ui::key::kNone;
        const ui::Key k = typed.front();
        typed.pop_front();
        return k;
    }
    std::deque<ui::Key> typed;
    std::vector<std::string> rowsAtQuestion;  // CP437
};

// The window stands at row 5, column 10: its inside starts one further.
constexpr int kInsideTop = 6;
constexpr int kInsideLeft = 11;
constexpr int kResultCol = kInsideLeft + 16;

class ListScanTest : public varo_test::CoreTest {
protected:
    void SetUp() override {
        CoreTest::SetUp();
        ui::initScreen(backend);
    }

    void configure(int slot, const std::string& alias, const std::string& path) {
        config().filelists[slot] = settings::FilelistSlot{path, alias};
    }
    // The scan as the page selection starts it, with the list being viewed.
    bool scan(ScanMode mode, const std::string& name) {
        return filelist::scanOtherLists(mode, name, config(), viewedList);
    }
    // A list in the test's directory, configured in a slot.
    std::string addList(int slot, const std::string& alias, const std::string& bytes) {
        const std::string name = alias + ".LST";
        dir.write(name, bytes);
        configure(slot, alias, dir.file(name));
        return dir.file(name);
    }
    // A result row as the screen was when the question waited for its answer.
    std::string resultAt(int row, int length) const {
        return lastScreenRow(row).substr(kResultCol, length);
    }
    std::string lastScreenRow(int insideRow) const {
        return backend.rowsAtQuestion.at(kInsideTop + insideRow);
    }

    TypedDuringScan backend;
    varo_test::TempDir dir;
    std::string viewedList;
};

TEST_F(ListScanTest, BaseNamesMatchExactlyWithCaseCountingAndTheFirstMatchIsShown) {
    addList(0, "BOX",
            "NODELIST.ZIP  100 not this one\r\n"
            "node.zip      200 nor this\r\n"
            "  NODE.ZIP    indented, nor this\r\n"
            "NODE.ARJ      300 the newest nodelist of all zones\r\n"
            "NODE.LZH      400 a later match, not shown\r\n");
    backend.pushKey('Y');
    EXPECT_TRUE(scan(ScanMode::Scan, "NODE.ZIP"));
    // The first 31 bytes of the line, in yellow.
    EXPECT_EQ(resultAt(1, 32), "NODE.ARJ      300 the newest no ");
    EXPECT_EQ(lastScreenRow(1).substr(kInsideLeft, 16), " List: BOX      ");
}

TEST_F(ListScanTest, ResultsAndAttributesOfEveryKindOfList) {
    viewedList = addList(1, "SELF", "NODE.ZIP  1 the viewed list\r\n");
    addList(0, "FOUND", "NODE.ZIP  1 here\r\n");
    configure(2, "GONE", dir.file("MISSING.LST"));
    addList(3, "EMPTY", "");
    addList(4, "OTHER", "README.TXT\r\nNODE\r\nNODES.ZIP\r\n");
    ASSERT_EQ(mkfifo(dir.file("PIPE.LST").c_str(), 0600), 0);  // never waited on
    configure(5, "PIPE", dir.file("PIPE.LST"));
    backend.pushKey(ui::key::kEnter);
    scan(ScanMode::FullScan, "NODE.ZIP");
    EXPECT_EQ(resultAt(1, 9), "NODE.ZIP ");
    EXPECT_EQ(resultAt(2, 14), "CURRENT LIST! ");
    EXPECT_EQ(resultAt(3, 14), "LIST NOT FOUND");
    EXPECT_EQ(resultAt(4, 14), "Not found!    ");
    EXPECT_EQ(resultAt(5, 14), "Not found!    ");
    EXPECT_EQ(resultAt(6, 14), "LIST NOT FOUND");
}

TEST_F(ListScanTest, ColoursOfLabelsAndResults) {
    viewedList = addList(1, "SELF", "x\r\n");
    addList(0, "FOUND", "NODE.ZIP  1 here\r\n");
    configure(2, "GONE", dir.file("MISSING.LST"));
    addList(3, "NONE", "OTHER.ZIP\r\n");
    addList(4, "SKIP", "OTHER.ZIP\r\n");
    backend.typed = {'x', 'x', ui::key::kSpace};  // FOUND and NONE throw a letter away
    // Run out of keys at the question, so the screen stays as it is.
    EXPECT_THROW(scan(ScanMode::FullScan, "NODE.ZIP"), ui::KeysExhausted);
    EXPECT_EQ(attrAt(kInsideTop + 1, kInsideLeft + 1), ui::kAttrListScanLabel);
    EXPECT_EQ(attrAt(kInsideTop + 1, kInsideLeft + 7), ui::kAttrListScanAlias);
    EXPECT_EQ(attrAt(kInsideTop + 1, kResultCol), ui::kAttrListScanFound);
    EXPECT_EQ(attrAt(kInsideTop + 2, kResultCol), ui::kAttrListScanAlert);
    EXPECT_EQ(attrAt(kInsideTop + 3, kResultCol), ui::kAttrListScanAlert);
    EXPECT_EQ(attrAt(kInsideTop + 4, kResultCol), ui::kAttrListScanMissing);
    EXPECT_EQ(textAt(kInsideTop + 5, kResultCol, 12), "SKIPPED LIST");
    EXPECT_EQ(attrAt(kInsideTop + 5, kResultCol), ui::kAttrListScanSkipped);
    EXPECT_EQ(textAt(kInsideTop + 7, kInsideLeft + 1, 18), "Request file [Y,n]");
    EXPECT_EQ(attrAt(kInsideTop + 7, kInsideLeft + 1), ui::kAttrListScanLabel);
    EXPECT_EQ(textAt(5, 48, 22), "[ Checking NODE.ZIP ]\xB8");
    EXPECT_EQ(attrAt(5, 49), ui::kAttrTitle);
}

TEST_F(ListScanTest, WindowHeightFollowsTheExaminedSlots) {
    struct Case {
        ScanMode mode;
        int configured;
        int bottom;
        int questionRow;
    };
    for (const Case& c :
         {Case{ScanMode::Scan, 1, 10, 3}, Case{ScanMode::Scan, 10, 10, 3},
          Case{ScanMode::FullScan, 10, 19, 12}, Case{ScanMode::FullScan, 3, 12, 5}}) {
        config() = settings::defaultConfig();
        for (int slot = 0; slot < c.configured; ++slot) {
            addList(slot, "L" + std::to_string(slot), "NOTHING.ZIP\r\n");
        }
        EXPECT_THROW(scan(c.mode, "A.ZIP"), ui::KeysExhausted);
        EXPECT_EQ(textAt(c.bottom, 10, 1), "\xD4") << c.configured;
        EXPECT_EQ(textAt(c.bottom + 1, 12, 1), std::string(1, ' ')) << c.configured;
        EXPECT_EQ(attrAt(c.bottom + 1, 12), ui::kAttrShadow) << c.configured;
        EXPECT_EQ(textAt(kInsideTop + c.questionRow, kInsideLeft + 1, 18), "Request file [Y,n]");
        ui::resetWindows();
        ui::resetScreen();
        ui::initScreen(backend);
    }
}

TEST_F(ListScanTest, AnswersAndTheEscapeKey) {
    addList(0, "A", "NODE.ZIP\r\n");
    struct Case {
        ui::Key answer;
        bool yes;
    };
    for (const Case& c : {Case{'Y', true}, Case{'y', true}, Case{ui::key::kEnter, true},
                          Case{'N', false}, Case{ui::key::kEsc, false}}) {
        backend.pushKey(c.answer);
        EXPECT_EQ(scan(ScanMode::Scan, "NODE.ZIP"), c.yes) << c.answer;
    }
    // Esc while a list is read ends the scan at once: the next list is not read
    // and no question is asked.
    addList(1, "B", "NODE.ZIP\r\n");
    backend.typed = {ui::key::kEsc};
    EXPECT_FALSE(scan(ScanMode::FullScan, "NODE.ZIP"));
    EXPECT_EQ(backend.pendingKeys(), 0u);
    EXPECT_EQ(ui::activeWindow(), ui::kNoWindow);
}

TEST_F(ListScanTest, SpaceSkipsOnlyTheListBeingRead) {
    addList(0, "A", "NODE.ZIP  first\r\n");
    addList(1, "B", "NODE.ZIP  second\r\n");
    backend.typed = {ui::key::kSpace};
    backend.pushKey('Y');
    EXPECT_TRUE(scan(ScanMode::FullScan, "NODE.ZIP"));
    EXPECT_EQ(resultAt(1, 12), "SKIPPED LIST");
    EXPECT_EQ(resultAt(2, 16), "NODE.ZIP  second");
}

// Lines are compared as 149-byte reads give them: a long line goes on as a
// piece of its own after 149 bytes, wherever the blocks of the read end.
TEST_F(ListScanTest, TheRestOfALongLineBlockEdgesAndAFinalLineWithoutLineFeed) {
    // The rest of a line longer than a read is no entry, whatever it begins with.
    const std::string longLine = std::string(149, 'x') + "NODE.ZIP piece\r\n";
    const std::string inside = std::string(100, 'y') + "NODE.ZIP not at a piece start\r\n";
    addList(0, "LONG", inside + longLine);

    // About 300 KB of other lines, then the match across the first block's end.
    std::string big;
    const std::string filler = "OTHER.ZIP  1234 a line of another file, made to fill a block\r\n";
    while (big.size() < 256 * 1024 - 4) big += filler;
    big.resize(256 * 1024 - 4 - 2);
    big += "\r\n";
    addList(1, "EDGE", big + "NODE.ARJ across the edge\r\n" + filler);
    addList(2, "LAST", filler + "NODE");

    backend.pushKey('Y');
    EXPECT_TRUE(scan(ScanMode::FullScan, "NODE.ZIP"));
    EXPECT_EQ(resultAt(1, 15), "Not found!     ");
    EXPECT_EQ(resultAt(2, 25), "NODE.ARJ across the edge ");
    EXPECT_EQ(resultAt(3, 5), "NODE ");
}

// The search looks for a line feed followed by the name, block by block:
// a line start is found on either side of a block's end, the byte after the
// name decides, and names without a '.' or with line feeds answer as the
// reads do.
TEST_F(ListScanTest, LineStartsAtBlockEdgesAndUnusualNames) {
    constexpr std::size_t kBlock = 256 * 1024;
    // Lines of blanks up to `end` bytes, the last ending in a line feed.
    const auto filledTo = [](std::size_t end) {
        std::string bytes;
        while (bytes.size() + 64 < end) bytes += std::string(62, ' ') + "\r\n";
        bytes += std::string(end - bytes.size() - 1, ' ') + "\n";
        return bytes;
    };
    struct Case {
        std::string list, name, shown;
    };
    const Case cases[] = {
        {filledTo(kBlock) + "NODE.ZIP first of a block\r\n", "NODE.ZIP", "NODE.ZIP first of a block      "},
        {filledTo(kBlock - 4) + "NODE.ZIP the name ends on the edge\r\n", "NODE.ZIP",
         "NODE.ZIP the name ends on the e"},
        {filledTo(kBlock - 4) + "NODES.ZIP no, a longer name\r\n", "NODE.ZIP", "Not found!     "},
        {filledTo(kBlock - 2) + "NODE.ZIP the feed before the edge\r\n", "NODE.ZIP",
         "NODE.ZIP the feed before the ed"},
        {filledTo(kBlock - 4) + "NODE", "NODE.ZIP", "NODE                           "},
        {"ABC.ZIP\r\n .ZIP after a blank\r\n", ".ZIP", " .ZIP after a blank            "},
        {"ABC.ZIP\r\n", ".ZIP", "Not found!     "},
        {"NODE\r\nNODE\nNODE.ZIP\r\n", "NODE\n", "NODE                           "},
        {"NO\nDE.ZIP\r\n", "NO\nDE.ZIP", "Not found!     "},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.shown);
        addList(0, "EDGE", c.list);
        backend.pushKey('Y');
        EXPECT_TRUE(scan(ScanMode::Scan, c.name));
        EXPECT_EQ(resultAt(1, static_cast<int>(c.shown.size())), c.shown);
    }
}

// A long list is searched from both ends at once: whichever end finds a
// match first, the line shown is the first in the file.
TEST_F(ListScanTest, OfSeveralMatchesInALongListTheFirstIsShown) {
    constexpr std::size_t kBlock = 256 * 1024;
    const std::string filler = "OTHER.ZIP  1234 a line of another file, made to fill a block\r\n";
    // The list's lines: filler up to about `blocks` blocks, with the given
    // lines placed after the filler of the blocks named.
    const auto listWith = [&](std::initializer_list<std::pair<std::size_t, std::string>> placed) {
        std::string bytes;
        for (std::size_t block = 0; block < 10; ++block) {
            while (bytes.size() < block * kBlock + kBlock / 2) bytes += filler;
            for (const auto& [at, line] : placed) {
                if (at == block) bytes += line;
            }
        }
        return bytes;
    };
    struct Case {
        std::string list, shown;
    };
    const Case cases[] = {
        {listWith({{3, "NODE.ZIP early\r\n"}, {9, "NODE.ZIP late\r\n"}}), "NODE.ZIP early "},
        {listWith({{0, "NODE.ZIP first\r\n"}, {5, "NODE.ZIP middle\r\n"}, {9, "NODE.ZIP late\r\n"}}),
         "NODE.ZIP first "},
        {listWith({{9, "NODE.ZIP late\r\n"}}), "NODE.ZIP late  "},
        {listWith({}), "Not found!     "},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.shown);
        addList(0, "LONG", c.list);
        backend.pushKey('Y');
        EXPECT_TRUE(scan(ScanMode::Scan, "NODE.ZIP"));
        EXPECT_EQ(resultAt(1, static_cast<int>(c.shown.size())), c.shown);
    }
}

TEST_F(ListScanTest, ASlotWithoutAliasStillGetsItsResultOnItsOwnRow) {
    addList(0, "A", "NODE.ZIP first\r\n");
    dir.write("NOALIAS.LST", "NODE.ZIP second\r\n");
    configure(1, "", dir.file("NOALIAS.LST"));
    configure(2, "ALIASONLY", "");
    backend.pushKey('Y');
    EXPECT_TRUE(scan(ScanMode::FullScan, "NODE.ZIP"));
    EXPECT_EQ(resultAt(2, 15), "NODE.ZIP second");
    EXPECT_EQ(lastScreenRow(2).substr(kInsideLeft, 7), "       ");
    EXPECT_EQ(lastScreenRow(3).substr(kInsideLeft, 16), " List: ALIASONLY");
    EXPECT_EQ(resultAt(3, 10), "          ");
    EXPECT_EQ(lastScreenRow(5).substr(kInsideLeft + 1, 18), "Request file [Y,n]");
}

}  // namespace
