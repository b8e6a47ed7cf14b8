/*
 * Checks how a list and a diff become the next list, first on texts in memory and then on files in
 * a scratch directory. The good list, diff and result come from nodelist_lists.h, and most
 * refusals are made by altering one spot of the good diff, so a failure points at that spot. The
 * file tests write their inputs, run the update, and then look at the outcome, the file contents
 * and the names left in the directory. Planned disk faults live outside the fixture and are reset
 * between uses.
 */
#include "nodelist/nodelist_diff.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "nodelist_lists.h"
#include "platform/directory.h"
#include "platform/faults.h"
#include "platform/scratch_dir.h"

namespace nodelist_test {
namespace {

using nodelist::DiffFault;

// Changes the first occurrence alone. If the text is not there, find gives npos and
// std::string::replace throws std::out_of_range, so a fixture that has lost the text fails its
// test instead of passing unaltered.
std::string replaced(std::string text, const std::string& from, const std::string& to) {
    text.replace(text.find(from), from.size(), to);
    return text;
}

// 0x31C3 is the published XMODEM check value for these nine digits; an empty text leaves the
// starting value 0.
TEST(NodelistDiffTest, TheCrcIsTheOneOfXmodem) {
    EXPECT_EQ(nodelist::crc16("123456789"), 0x31C3);
    EXPECT_EQ(nodelist::crc16(""), 0);
}

// The number is decimal even with leading zeros, so 00042 is 42 and not octal. It has to fit 16
// bits: 99999 is above 65535 and gives no value, as does a header with nothing after the colon.
TEST(NodelistDiffTest, AListsFirstLineStatesItsDayAndCrc) {
    EXPECT_EQ(nodelist::statedCrc(kHeader358), 42169);
    EXPECT_EQ(nodelist::dayNumberOfHeader(kHeader358), 358);
    EXPECT_EQ(nodelist::statedCrc(";A Friday -- Day number 358 : 00042"), 42);
    EXPECT_FALSE(nodelist::statedCrc(";A Friday -- Day number 358 : "));
    EXPECT_FALSE(nodelist::statedCrc(";A Friday -- Day number 358 : 99999"));
    EXPECT_FALSE(nodelist::dayNumberOfHeader(";A Friday, December 23, 2024 : 42169"));
    EXPECT_EQ(nodelist::firstLineOf(kList358), kHeader358);

    EXPECT_TRUE(nodelist::crcMatches(kList358));
    EXPECT_TRUE(nodelist::crcMatches(kList365));
    // One letter differs while the first line still states 42169, so the stated and the computed
    // CRC part.
    EXPECT_FALSE(nodelist::crcMatches(replaced(kList358, "Kiel", "Kiek")));
}

TEST(NodelistDiffTest, TheDiffMakesTheNewList) {
    const nodelist::AppliedDiff applied = nodelist::applyNodediff(kList358, kDiff365);
    EXPECT_EQ(applied.fault, DiffFault::None);
    EXPECT_EQ(applied.text(), kList365);
}

// OtherList means the diff starts from another list, Damaged that its commands cannot be carried
// out, BadCrc that they can but the result is not what its header states. The good diff's last C3
// uses up the list, so C4 asks for one line too many and a D1 after it finds none; A2 followed by
// a single line runs into the end-of-file byte.
TEST(NodelistDiffTest, ADiffThatDoesNotFitIsRefused) {
    const struct {
        const char* what;
        std::string diff;
        DiffFault fault;
    } cases[] = {
        {"another day's diff", replaced(kDiff365, "Day number 358 : 42169", "Day number 351 : 12345"),
         DiffFault::OtherList},
        {"an empty diff", "", DiffFault::OtherList},
        {"an unknown command", replaced(kDiff365, "C9\r\n", "X9\r\n"), DiffFault::Damaged},
        {"a count that is no number", replaced(kDiff365, "C9\r\n", "C9a\r\n"), DiffFault::Damaged},
        {"copying past the end", replaced(kDiff365, "C3\r\n\x1A", "C4\r\n\x1A"), DiffFault::Damaged},
        {"deleting past the end", replaced(kDiff365, "C3\r\n\x1A", "C3\r\nD1\r\n\x1A"),
         DiffFault::Damaged},
        {"adding lines it lacks", replaced(kDiff365, "C3\r\n\x1A", "A2\r\n,4,Four,Ottawa,X,-,300\r\n\x1A"),
         DiffFault::Damaged},
        {"a wrong CRC", replaced(kDiff365, ": 34306", ": 34307"), DiffFault::BadCrc},
        {"no CRC", replaced(kDiff365, " : 34306", ""), DiffFault::BadCrc},
        {"a changed line", replaced(kDiff365, "Neu_Mann", "Neu_Frau"), DiffFault::BadCrc},
    };
    for (const auto& c : cases) {
        const nodelist::AppliedDiff applied = nodelist::applyNodediff(kList358, c.diff);
        EXPECT_EQ(applied.fault, c.fault) << c.what;
        // A refusal hands back no part of a list, even when the fault is a CRC that disagrees.
        EXPECT_TRUE(applied.list.empty()) << c.what;
    }
}

class NodediffFileTest : public ::testing::Test {
protected:
    // Runs even after a failed ASSERT, so a planned fault cannot reach the next test.
    void TearDown() override { platform::resetFaults(); }

    // Callers compare the whole vector, order included, so a leftover temporary file fails them
    // too.
    std::vector<std::string> names() const {
        std::vector<std::string> out;
        for (const auto& entry : platform::listDirectory(dir.path(), "*")) out.push_back(entry.name);
        return out;
    }

    ScratchDir dir;
};

TEST_F(NodediffFileTest, TheNewListIsWrittenBesideTheOldUnderTheDiffsDay) {
    writeText(dir / "NODELIST.358", kList358);
    writeText(dir / "NODEDIFF.365", kDiff365);
    const nodelist::Outcome outcome =
        nodelist::applyNodediffFile(dir / "NODELIST.358", dir / "NODEDIFF.365");
    ASSERT_TRUE(outcome.ok()) << outcome.failure;
    EXPECT_EQ(outcome.path, dir / "NODELIST.365");
    EXPECT_EQ(readText(dir / "NODELIST.365"), kList365);
    EXPECT_EQ(readText(dir / "NODELIST.358"), kList358);
    EXPECT_EQ(names(), (std::vector<std::string>{"NODEDIFF.365", "NODELIST.358", "NODELIST.365"}));
}

// The diff's name carries no day here, so 365 can come from nowhere but the new list's first line.
TEST_F(NodediffFileTest, TheNewNameKeepsTheOldListsNameAndTakesTheDayOfTheNewFirstLine) {
    writeText(dir / "r24list.358", kList358);
    writeText(dir / "weekly.dif", kDiff365);
    const nodelist::Outcome outcome =
        nodelist::applyNodediffFile(dir / "r24list.358", dir / "weekly.dif");
    ASSERT_TRUE(outcome.ok()) << outcome.failure;
    EXPECT_EQ(outcome.path, dir / "r24list.365");
    EXPECT_EQ(readText(outcome.path), kList365);
}

// The last case is a good diff under a wrong name: its extension says 364 while the list it makes
// says 365.
TEST_F(NodediffFileTest, ARefusedDiffChangesNothingOnDisk) {
    const struct {
        const char* diffName;
        std::string diff;
        const char* failure;
    } cases[] = {
        {"NODEDIFF.365", replaced(kDiff365, "Day number 358 : 42169", "Day number 351 : 12345"),
         "NODEDIFF.365 does not fit NODELIST.358"},
        {"NODEDIFF.365", replaced(kDiff365, ": 34306", ": 34307"), "NODEDIFF.365 gives a bad CRC"},
        {"NODEDIFF.365", replaced(kDiff365, "C9\r\n", "Q9\r\n"), "NODEDIFF.365 is damaged"},
        {"NODEDIFF.364", kDiff365, "NODEDIFF.364 names no fitting day"},
    };
    for (const auto& c : cases) {
        // A fresh directory for each case keeps one case's diff out of the count of two files
        // below.
        ScratchDir scratch;
        writeText(scratch / "NODELIST.358", kList358);
        writeText(scratch / c.diffName, c.diff);
        const nodelist::Outcome outcome =
            nodelist::applyNodediffFile(scratch / "NODELIST.358", scratch / c.diffName);
        EXPECT_EQ(outcome.failure, c.failure);
        EXPECT_EQ(outcome.remedy, "The nodelist is left as it was");
        EXPECT_EQ(readText(scratch / "NODELIST.358"), kList358);
        EXPECT_EQ(platform::listDirectory(scratch.path(), "*").size(), 2u) << c.failure;
    }
}

TEST_F(NodediffFileTest, AnExistingNewListIsNotOverwritten) {
    writeText(dir / "NODELIST.358", kList358);
    writeText(dir / "NODEDIFF.365", kDiff365);
    // This text is no list at all, so any overwriting would show.
    writeText(dir / "NODELIST.365", "kept");
    const nodelist::Outcome outcome =
        nodelist::applyNodediffFile(dir / "NODELIST.358", dir / "NODEDIFF.365");
    EXPECT_EQ(outcome.failure, "NODELIST.365 is there already");
    EXPECT_EQ(readText(dir / "NODELIST.365"), "kept");
}

TEST_F(NodediffFileTest, AFailedWriteLeavesNoNewList) {
    writeText(dir / "NODELIST.358", kList358);
    writeText(dir / "NODEDIFF.365", kDiff365);
    // Fails creating, writing and renaming in turn. The rounds can share the directory because a
    // failed one must leave just the two input files, with neither the new list nor a temporary
    // one.
    for (platform::FileOp op : {platform::FileOp::Create, platform::FileOp::Write,
                                platform::FileOp::Rename}) {
        platform::resetFaults();
        platform::planFault({.op = op, .error = ENOSPC});
        const nodelist::Outcome outcome =
            nodelist::applyNodediffFile(dir / "NODELIST.358", dir / "NODEDIFF.365");
        EXPECT_EQ(outcome.failure, "Could not write NODELIST.365");
        EXPECT_EQ(outcome.remedy, "Check the disk; the nodelist is left as it was");
        EXPECT_EQ(names(), (std::vector<std::string>{"NODEDIFF.365", "NODELIST.358"}));
    }
}

TEST_F(NodediffFileTest, TheDiffForTheListIsFoundBesideIt) {
    writeText(dir / "NODELIST.358", kList358);
    EXPECT_EQ(nodelist::findNewerNodediff(dir / "NODELIST.358"), "");
    // This diff is no step forward from the list: its name bears the list's own day and its first
    // line names day 351. The search has to pass over it and take the 365 one, whose name is in
    // lower case.
    writeText(dir / "NODEDIFF.358", replaced(kDiff365, "Day number 358 : 42169", "Day number 351 : 1"));
    writeText(dir / "nodediff.365", kDiff365);
    EXPECT_EQ(nodelist::findNewerNodediff(dir / "NODELIST.358"), dir / "nodediff.365");
    EXPECT_EQ(nodelist::findNewerNodediff(dir / "missing.358"), "");
}

}  // namespace
}  // namespace nodelist_test
