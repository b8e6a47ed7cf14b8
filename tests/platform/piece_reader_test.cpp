/*
 * Checks that cutting a byte stream into line pieces gives the same result wherever the blocks
 * end. `split` drives a PieceSplitter over chosen block ends and collects the pieces, which the
 * tests compare with lists laid out by hand, with the rules of a gapless cover and with successive
 * `readPiece` calls on a real file. The later tests stop from inside the callback, look at the
 * piece still being built between feeds, and drive a PieceReader over an InputFile block by block.
 * The callbacks copy the bytes of each piece, so the lists can be compared after feeding has gone
 * on.
 */
#include "platform/piece_reader.h"

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "platform/files.h"
#include "platform/input_file.h"
#include "platform/piece_splitter.h"
#include "scratch_dir.h"

namespace {

// Holds its own copy of the bytes, so it stays valid after the callback returns. Equality covers
// the offset as well, so the right bytes at a wrong place still fail.
struct Piece {
    int64_t offset;
    std::string bytes;
    bool operator==(const Piece&) const = default;
};

// Lets gtest show a failed comparison; PrintToString escapes control bytes, so CR, LF and NUL can
// be told apart in the message.
std::ostream& operator<<(std::ostream& out, const Piece& piece) {
    return out << piece.offset << ":" << testing::PrintToString(piece.bytes);
}

using Pieces = std::vector<Piece>;

// The input fed in blocks ending at each of `cuts`, then the end.
Pieces split(const std::string& input, std::size_t maxBytes, const std::vector<std::size_t>& cuts) {
    platform::PieceSplitter splitter(maxBytes);
    Pieces pieces;
    // Returns nothing, while `untilB` further down returns bool; the splitter takes both kinds,
    // and with this one it has no reason to stop early.
    const auto keep = [&pieces](const platform::LinePiece& piece) {
        pieces.push_back(Piece{piece.offset, std::string(piece.bytes)});
    };
    std::size_t from = 0;
    // The cuts must ascend and stay within the input: `cut - from` is unsigned, and substr throws
    // when `from` lies past the end. A cut at 0 feeds an empty block first, which must change
    // nothing.
    for (std::size_t cut : cuts) {
        EXPECT_TRUE(splitter.feed(std::string_view(input).substr(from, cut - from), keep));
        from = cut;
    }
    EXPECT_TRUE(splitter.feed(std::string_view(input).substr(from), keep));
    // A short last piece without a line feed, such as "last" at offset 3 of "A\r\nlast", is
    // complete only when the input is, so it comes from here and not from feed.
    EXPECT_TRUE(splitter.finish(keep));
    EXPECT_EQ(splitter.fed(), static_cast<int64_t>(input.size()));
    return pieces;
}

// The pieces of repeated 119-byte reads, laid out by hand.
TEST(PieceSplitter, GivesTheReadsOfAtMost119BytesUpToALineFeedWhereverTheBlocksEnd) {
    struct Case {
        const char* what;
        std::string input;
        Pieces pieces;
    };
    // The lengths lie around the limit of 119. 250 is 119 + 119 + 12, so the third piece starts at
    // 238 and has room for CR LF. After 118 bytes the CR is the 119th, which pushes the line feed
    // into a piece of its own at offset 119.
    const std::string x250(250, 'x');
    const std::string y118(118, 'y');
    const std::string z119(119, 'z');
    const Case cases[] = {
        {"three CR LF lines", "A\r\nBB\r\nCCC\r\n", {{0, "A\r\n"}, {3, "BB\r\n"}, {7, "CCC\r\n"}}},
        {"250 bytes and CR LF",
         x250 + "\r\n",
         {{0, x250.substr(0, 119)}, {119, x250.substr(0, 119)}, {238, "xxxxxxxxxxxx\r\n"}}},
        {"118 bytes and CR LF: the line feed is a read of its own",
         y118 + "\r\nnext\r\n",
         {{0, y118 + "\r"}, {119, "\n"}, {120, "next\r\n"}}},
        {"118 bytes and a line feed: one read", y118 + "\n", {{0, y118 + "\n"}}},
        {"119 bytes and a line feed", z119 + "\n", {{0, z119}, {119, "\n"}}},
        {"119 bytes without a line feed", z119, {{0, z119}}},
        {"no final line feed", "A\r\nlast", {{0, "A\r\n"}, {3, "last"}}},
        {"a trailing end-of-file mark", "A\r\n\x1A", {{0, "A\r\n"}, {3, "\x1A"}}},
        {"blank lines", "\n\n\r\n", {{0, "\n"}, {1, "\n"}, {2, "\r\n"}}},
        {"NUL bytes are bytes", std::string("a\0b\n", 4), {{0, std::string("a\0b\n", 4)}}},
        {"empty input", "", {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(split(c.input, 119, {}), c.pieces);
        // Tries each single cut, both ends included, where one block is empty. This covers a cut
        // between CR and LF and one exactly at the limit.
        for (std::size_t cut = 0; cut <= c.input.size(); ++cut) {
            EXPECT_EQ(split(c.input, 119, {cut}), c.pieces) << "cut at " << cut;
        }
        std::vector<std::size_t> everyByte;
        // Runs from 1 to size - 1, so that each block holds one byte; an empty input gets no cuts
        // and is fed as one empty block.
        for (std::size_t cut = 1; cut < c.input.size(); ++cut) everyByte.push_back(cut);
        EXPECT_EQ(split(c.input, 119, everyByte), c.pieces) << "fed byte by byte";
    }
}

// Random lines, long runs without a line feed and random blocks: the pieces
// follow each other, cover every byte once, and are what readPiece reads.
TEST(PieceSplitter, PiecesCoverTheInputOnceAsPieceReadsDo) {
    ScratchDir dir;
    // The fixed seed repeats the same input on each run, so a failure can be reproduced.
    std::mt19937 random(11);
    // With a limit of 1 each piece is a single byte. With 2, CR LF stays together after an even
    // number of bytes in the line and is split after an odd one.
    for (std::size_t maxBytes : {1u, 2u, 119u, 149u}) {
        SCOPED_TRACE(maxBytes);
        std::string input;
        while (input.size() < 40'000) {
            const int length = std::uniform_int_distribution<int>(0, 400)(random);
            input.append(static_cast<std::size_t>(length), static_cast<char>('a' + random() % 26));
            // Such a run is longer than the largest limit and the largest block of 700 bytes, so
            // one line spans several of both.
            if (random() % 50 == 0) input.append(3000, '\x1A');
            input += random() % 3 == 0 ? "\r\n" : "\n";
        }
        // Takes off 0 to 199 bytes, so the input may end inside a line or between CR and LF. The
        // loop above left at least 40,000 bytes, so the subtraction cannot wrap.
        input.resize(input.size() - random() % 200);
        std::vector<std::size_t> cuts;
        for (std::size_t at = 0; at < input.size();) {
            at += std::uniform_int_distribution<std::size_t>(1, 700)(random);
            if (at < input.size()) cuts.push_back(at);
        }
        const Pieces pieces = split(input, maxBytes, cuts);

        // The bytes given so far, which is also where the next piece has to start; a gap or an
        // overlap fails at the first piece concerned.
        std::size_t covered = 0;
        for (std::size_t i = 0; i < pieces.size(); ++i) {
            const std::string& bytes = pieces[i].bytes;
            ASSERT_EQ(pieces[i].offset, static_cast<int64_t>(covered));
            ASSERT_EQ(input.compare(covered, bytes.size(), bytes), 0);
            ASSERT_FALSE(bytes.empty());
            ASSERT_LE(bytes.size(), maxBytes);
            // A line feed may only be the last byte: the first one found is at size - 1, or there
            // is none. Calling back() relies on the check for empty bytes above.
            ASSERT_EQ(bytes.find('\n'),
                      bytes.back() == '\n' ? bytes.size() - 1 : std::string::npos);
            const bool last = i + 1 == pieces.size();
            // A piece ends at a line feed or at the limit; only the last one may be short without
            // a line feed.
            ASSERT_TRUE(last || bytes.back() == '\n' || bytes.size() == maxBytes);
            covered += bytes.size();
        }
        EXPECT_EQ(covered, input.size());

        writeText(dir / "input", input);
        platform::BinaryFile file;
        ASSERT_TRUE(file.open(dir / "input", platform::OpenMode::Read));
        Pieces read;
        std::string piece;
        // readPiece gives bytes without a place, so the offset is the sum of the lengths read
        // before.
        for (int64_t at = 0; file.readPiece(piece, maxBytes); at += piece.size()) {
            read.push_back(Piece{at, piece});
        }
        EXPECT_TRUE(read == pieces);
    }
}

// The piece that stops the feeding is still delivered, and "C\n" after it is not.
TEST(PieceSplitter, AFalseFromThePieceStopsAtOnce) {
    platform::PieceSplitter splitter(119);
    Pieces seen;
    const auto untilB = [&seen](const platform::LinePiece& piece) {
        seen.push_back(Piece{piece.offset, std::string(piece.bytes)});
        return piece.bytes[0] != 'B';
    };
    EXPECT_FALSE(splitter.feed("A\nB\nC\n", untilB));
    EXPECT_EQ(seen, (Pieces{{0, "A\n"}, {2, "B\n"}}));

    // Also when the stopping piece is the one carried over from a block.
    platform::PieceSplitter carried(119);
    seen.clear();
    // The block ends inside the second line, so its "B" waits in the splitter and joins the next
    // "B\n". The joined piece has offset 2, where its first byte was, and not 3, where the second
    // block starts.
    EXPECT_TRUE(carried.feed("A\nB", untilB));
    EXPECT_FALSE(carried.feed("B\nC\n", untilB));
    EXPECT_EQ(seen, (Pieces{{0, "A\n"}, {2, "BB\n"}}));
}

TEST(PieceSplitter, TheUnfinishedPieceIsSeenBeforeItsEnd) {
    platform::PieceSplitter splitter(119);
    const auto ignore = [](const platform::LinePiece&) {};
    EXPECT_TRUE(splitter.unfinished().bytes.empty());
    splitter.feed("AB", ignore);
    EXPECT_EQ(splitter.unfinished().offset, 0);
    EXPECT_EQ(splitter.unfinished().bytes, "AB");
    // "ABC\n" takes bytes 0 to 3, so the new unfinished piece "DE" starts at 4: the offset counts
    // from the start of the input, not of the block.
    splitter.feed("C\nDE", ignore);
    EXPECT_EQ(splitter.unfinished().offset, 4);
    EXPECT_EQ(splitter.unfinished().bytes, "DE");
    splitter.feed("\n", ignore);
    EXPECT_TRUE(splitter.unfinished().bytes.empty());
}

class PieceReaderTest : public testing::Test {
protected:
    // Every block read, with the pieces it gave.
    std::vector<Pieces> readBlocks(const std::string& bytes, std::size_t blockBytes) {
        writeText(dir / "list", bytes);
        EXPECT_TRUE(file.open(dir / "list"));
        platform::PieceReader reader(file, 119, blockBytes);
        std::vector<Pieces> blocks;
        const auto keep = [&blocks](const platform::LinePiece& piece) {
            blocks.back().push_back(Piece{piece.offset, std::string(piece.bytes)});
        };
        while (!reader.atEnd()) {
            // The new list must be there before the read, as `keep` appends to the last one; a
            // block that completes no piece stays in the result as an empty list.
            blocks.emplace_back();
            EXPECT_TRUE(reader.readBlock(keep));
        }
        // A piece given after the end would land in the last list and fail the caller's
        // comparison.
        EXPECT_FALSE(reader.readBlock(keep));
        EXPECT_EQ(reader.position(), static_cast<int64_t>(bytes.size()));
        return blocks;
    }

    ScratchDir dir;
    platform::InputFile file;
};

TEST_F(PieceReaderTest, ReadsBlocksAndGivesTheLastPieceWithTheBlockThatEndsTheFile) {
    // 9 + 9 + 4 bytes: the third block, short, ends the file.
    const std::string text = "ONE.ZIP\r\nTWO.ZIP\r\nlast";
    // The first 8 bytes, "ONE.ZIP\r", complete nothing; the second block begins with the missing
    // line feed and gives the first line. The third has 6 bytes left, "\r\nlast", and gives two
    // pieces.
    EXPECT_EQ(readBlocks(text, 8),
              (std::vector<Pieces>{{}, {{0, "ONE.ZIP\r\n"}}, {{9, "TWO.ZIP\r\n"}, {18, "last"}}}));
    // A file of whole blocks: the end is seen by the read that gets nothing.
    EXPECT_EQ(readBlocks("AB\nCD", 5), (std::vector<Pieces>{{{0, "AB\n"}}, {{3, "CD"}}}));
    // Even an empty file takes one read to find its end, hence one empty list and not none.
    EXPECT_EQ(readBlocks("", 5), (std::vector<Pieces>{{}}));
}

// Each block of 2 bytes is one line. Stopping at "B\n" leaves the position at 4 of 6 bytes, yet
// the reader counts as at its end, so a loop on atEnd finishes too.
TEST_F(PieceReaderTest, AStoppedReadingIsAtItsEnd) {
    writeText(dir / "list", "A\nB\nC\n");
    ASSERT_TRUE(file.open(dir / "list"));
    platform::PieceReader reader(file, 119, 2);
    int pieces = 0;
    const auto untilB = [&pieces](const platform::LinePiece& piece) {
        ++pieces;
        return piece.bytes != "B\n";
    };
    while (reader.readBlock(untilB)) {
    }
    EXPECT_TRUE(reader.atEnd());
    EXPECT_EQ(pieces, 2);
    EXPECT_EQ(reader.position(), 4);
}

}  // namespace
