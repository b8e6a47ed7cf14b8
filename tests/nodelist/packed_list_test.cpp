// Packed nodelists and nodediffs: their names, the days they stand for,
// which are worth unpacking, and where the file they held is placed. The
// unpacker here is the test's own: it lays the file an archive would hold.
#include "nodelist/packed_list.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <utime.h>

#include <cerrno>
#include <string>
#include <vector>

#include "nodelist/nodelist_source.h"
#include "nodelist_lists.h"
#include "platform/directory.h"
#include "platform/faults.h"
#include "platform/rundir.h"
#include "platform/scratch_dir.h"

namespace nodelist_test {
namespace {

// The first bytes of a ZIP and of an ARC member: all the choice looks at.
const std::string kZipBytes("PK\x03\x04\x14\0\0\0\x08\0", 10);
// The lengths are given because the text must not end at a zero byte: 14 is the two leading bytes
// plus the 12 characters of the name, and 15 zero bytes follow.
const std::string kArcBytes = std::string("\x1A\x08NODEDIFF.006", 14) + std::string(15, '\0');

TEST(PackedListTest, APackedNameEndsInALetterAndTwoDigits) {
    // None is written as -1 and not 0, because the digits 00 are a valid answer, as NODELIST.L00
    // shows.
    const struct {
        const char* name;
        int digits;  // -1: none
    } cases[] = {{"NODELIST.Z51", 51}, {"nodediff.a58", 58}, {"NODELIST.J05", 5},
                 {"NODELIST.L00", 0},  {"NODELIST.351", -1}, {"NODELIST.ZIP", -1},
                 {"NODELIST.Z5", -1},  {"NODELIST.Z510", -1}, {"NODELIST", -1},
                 {"NODELIST.5Z1", -1}};
    for (const auto& c : cases) {
        EXPECT_EQ(nodelist::packedDigitsOfName(c.name).value_or(-1), c.digits) << c.name;
    }
}

TEST(PackedListTest, ThePackedDayIsTheNearestEndingInItsDigits) {
    // A packed name keeps only the last two digits of the day, so the rest is settled by the day
    // it is seen from. For 51 seen from 344, day 351 is 7 ahead and 251 is 93 back, so 351 wins.
    // For 2 seen from 358, day 302 is 56 back, but day 2 of the next year is 365 - 358 + 2 = 9
    // ahead. The after value is this signed distance, negative for an earlier day.
    const struct {
        int digits;
        int seenFrom;
        int number;
        int after;
    } cases[] = {
        {51, 344, 351, 7},   {51, 358, 351, -7}, {51, 351, 351, 0}, {58, 351, 358, 7},
        {2, 358, 2, 9},      // in the next year
        {2, 344, 2, 23},     // also over a hundred days' wrap
        {58, 3, 358, -10},   // in the year before
        {0, 95, 100, 5},     {6, 365, 6, 6},   {65, 1, 365, -1},
        {1, 51, 1, -50},     // as near either way: the earlier
    };
    for (const auto& c : cases) {
        const nodelist::PackedDay day = nodelist::packedDayNear(c.digits, c.seenFrom);
        EXPECT_EQ(day.number, c.number) << c.digits << " from " << c.seenFrom;
        EXPECT_EQ(day.after, c.after) << c.digits << " from " << c.seenFrom;
    }
}

TEST(PackedListTest, APackedListIsNamedForUnpackingOnlyWhenNewerThanThePlainOnes) {
    struct File {
        const char* name;
        std::string bytes;
    };
    struct Case {
        const char* what;
        std::vector<File> files;
        std::string configured;  // in the directory; empty: the directory
        std::string found;       // empty: nothing found
        std::string packed;
    };
    // A packed list is named only when its day is later than that of the newest plain one.
    // NODELIST.A02 beside day 358 is 9 days later and so is named, while Z51 beside day 365 is 14
    // days earlier and is not. The bytes must be those of an archive, and a pattern limits packed
    // names too, which keeps R24LIST.Z60 out. An archive named directly gives way to its unpacked
    // list: days 258 and 358 both end in 58, and the later one is taken.
    const Case cases[] = {
        {"only a packed one", {{"NODELIST.Z58", kZipBytes}}, "", "", "NODELIST.Z58"},
        {"unpacked before", {{"NODELIST.Z58", kZipBytes}, {"NODELIST.358", kList358}}, "",
         "NODELIST.358", ""},
        {"a newer packed one", {{"NODELIST.351", kList358}, {"NODELIST.Z58", kZipBytes}}, "",
         "NODELIST.351", "NODELIST.Z58"},
        {"an older packed one", {{"NODELIST.Z51", kZipBytes}, {"NODELIST.365", kList365}}, "",
         "NODELIST.365", ""},
        {"the newest of two", {{"NODELIST.Z51", kZipBytes}, {"NODELIST.Z58", kZipBytes}}, "",
         "", "NODELIST.Z58"},
        {"over the new year", {{"NODELIST.358", kList358}, {"NODELIST.A02", kArcBytes}}, "",
         "NODELIST.358", "NODELIST.A02"},
        {"a packed diff is no list", {{"NODEDIFF.Z65", kZipBytes}}, "", "", ""},
        {"no archive inside", {{"NODELIST.Z58", "NODELIST.358\r\n"}}, "", "", ""},
        {"the pattern of the path", {{"NODELIST.Z58", kZipBytes}, {"R24LIST.Z60", kZipBytes}},
         "NODELIST.*", "", "NODELIST.Z58"},
        {"named itself", {{"NODELIST.Z58", kZipBytes}}, "NODELIST.Z58", "", "NODELIST.Z58"},
        {"named itself, unpacked before",
         {{"NODELIST.Z58", kZipBytes}, {"NODELIST.358", kList358}, {"NODELIST.258", kList358}},
         "NODELIST.Z58", "NODELIST.358", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // A new directory for each case, so that files of an earlier case cannot become candidates
        // in a later one.
        ScratchDir dir;
        for (const File& file : c.files) writeText(dir / file.name, file.bytes);
        const std::string configured = c.configured.empty() ? dir.path() : dir / c.configured;
        const nodelist::ListSource source = nodelist::resolveListSource(configured);
        // Holds for each case, also where neither a plain nor a packed list turns up.
        EXPECT_EQ(source.kind, nodelist::SourceKind::Nodelist);
        // A packed list can be named while nothing plain is found, so a failed outcome is compared
        // as an empty path and not treated as an error.
        EXPECT_EQ(source.found.ok() ? source.found.path : "", c.found.empty() ? "" : dir / c.found);
        EXPECT_EQ(source.packed, c.packed.empty() ? "" : dir / c.packed);
        // The directory is reported even when the configured path was a pattern or a file in it.
        EXPECT_EQ(source.directory, dir.path());
    }
}

TEST(PackedListTest, OnlyPackedDiffsAfterTheListAndNotUnpackedYetAreOffered) {
    // The second directory stands for another place where unpacked nodediffs are kept; both are
    // looked through.
    ScratchDir dir;
    ScratchDir kept;
    writeText(dir / "NODEDIFF.Z58", kZipBytes);  // the list's own day
    writeText(dir / "NODEDIFF.Z65", kZipBytes);
    writeText(dir / "nodediff.a06", kArcBytes);  // the next year's
    writeText(dir / "NODEDIFF.Z13", kZipBytes);
    // The match goes by the day in the name: the text inside is the diff of day 006, yet it is
    // NODEDIFF.Z13 that is held back.
    writeText(kept / "NODEDIFF.013", kDiff006);  // unpacked before, kept elsewhere
    writeText(dir / "NODEDIFF.Z20", kZipBytes);  // tried already
    writeText(dir / "NODEDIFF.Z27", "no archive\r\n");
    writeText(dir / "NODELIST.Z72", kZipBytes);
    // From day 358, Z65 is 7 days ahead and a06 is 365 - 358 + 6 = 13 ahead. The offers come in
    // that order, nearest first, although 06 is the smaller number. Names keep the case they have
    // on disk.
    const std::vector<std::string> offered =
        nodelist::newerPackedNodediffs({dir.path(), kept.path()}, 358, {dir / "NODEDIFF.Z20"});
    EXPECT_EQ(offered, (std::vector<std::string>{dir / "NODEDIFF.Z65", dir / "nodediff.a06"}));
}

// The test's unpacker: lays `name` with `bytes` into the directory it is
// given, or fails with the lines of `failure`.
struct LaidUnpacker {
    std::string name;
    std::string bytes;
    // Empty means that the unpacking succeeds.
    std::string failure;
    int calls = 0;
    // The slot the caller passed in; -1 until the unpacker is called.
    int packer = -1;

    // The returned function holds a pointer to this object, so the object must outlive it and must
    // not be moved or copied in between. In return, calls and packer can be read from the object
    // after the unpack.
    nodelist::Unpacker unpacker() {
        // The archive path is ignored: nothing is really unpacked, so a few leading bytes are
        // enough as an archive in these tests.
        return [this](const std::string&, int kind, const std::string& into) {
            ++calls;
            packer = kind;
            // Returns before anything is written, so a failed unpack leaves no file in the
            // directory it was given.
            if (!failure.empty()) return nodelist::failed(failure, "what to do");
            writeText(platform::joinPath(into, name), bytes);
            return nodelist::Outcome{.path = platform::joinPath(into, name)};
        };
    }
};

class UnpackBesideTest : public ::testing::Test {
protected:
    // Also runs after a failed ASSERT has left a test early, so neither a planned fault nor a kept
    // list can reach the next test.
    void TearDown() override {
        platform::resetFaults();
        platform::removeRunDirectory();
    }
    // Where a list is expected when it could not be placed beside its archive: in the nodelists
    // subdirectory of the run directory.
    std::string kept(const std::string& name) const {
        return platform::joinPath(platform::joinPath(platform::runDirectory(), "nodelists"), name);
    }

    ScratchDir dir;
};

TEST_F(UnpackBesideTest, TheFileHeldIsWrittenBesideTheArchive) {
    writeText(dir / "NODELIST.Z58", kZipBytes);
    writeText(dir / "NODEDIFF.Z65", kZipBytes);
    struct Case {
        const char* archive;
        nodelist::Packed kind;
        const char* held;
        std::string bytes;
    };
    const Case cases[] = {
        {"NODELIST.Z58", nodelist::Packed::Nodelist, "NODELIST.358", kList358},
        {"NODEDIFF.Z65", nodelist::Packed::Nodediff, "NODEDIFF.365", kDiff365},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.archive);
        // Only the name and the bytes are given; the empty failure text makes this unpacker
        // succeed.
        LaidUnpacker laid{c.held, c.bytes};
        const nodelist::UnpackStep step =
            nodelist::unpackBeside(dir / c.archive, c.kind, laid.unpacker());
        EXPECT_EQ(laid.packer, 1) << "the ZIP slot, by the archive's bytes";
        ASSERT_TRUE(step.outcome.ok()) << step.outcome.failure;
        // The held file keeps its own three-digit name, which also settles the full day that Z58
        // leaves open.
        EXPECT_EQ(step.outcome.path, dir / c.held);
        EXPECT_FALSE(step.forThisRun);
        EXPECT_EQ(readText(dir / c.held), c.bytes);
        EXPECT_EQ(platform::listDirectory(platform::runDirectory(), "*").size(), 0u)
            << "nothing left in the run directory";
    }
}

TEST_F(UnpackBesideTest, AListThereAlreadyIsTakenAsItIs) {
    writeText(dir / "NODELIST.Z58", kZipBytes);
    writeText(dir / "NODELIST.358", kList358);
    // A fixed time long past makes any rewrite visible, even one that puts back the same bytes.
    const utimbuf old{1000000000, 1000000000};
    ASSERT_EQ(utime((dir / "NODELIST.358").c_str(), &old), 0);
    LaidUnpacker laid{"NODELIST.358", kList365};  // other bytes under that name
    const nodelist::UnpackStep step =
        nodelist::unpackBeside(dir / "NODELIST.Z58", nodelist::Packed::Nodelist, laid.unpacker());
    // Had the unpacked file replaced the one there, the next check would read the list of day 365.
    EXPECT_EQ(step.outcome.path, dir / "NODELIST.358");
    EXPECT_EQ(readText(dir / "NODELIST.358"), kList358);
    struct stat info {};
    ASSERT_EQ(stat((dir / "NODELIST.358").c_str(), &info), 0);
    EXPECT_EQ(info.st_mtime, 1000000000);
}

// Nothing can be written beside the archive, or what has the name there is
// no nodelist: the copy in the run directory serves, and says so.
TEST_F(UnpackBesideTest, WhatCannotBeWrittenBesideIsKeptForTheRun) {
    writeText(dir / "NODELIST.Z58", kZipBytes);
    struct Case {
        const char* what;
        std::string besideBytes;  // empty: nothing beside
        int error;                // 0: no fault
    };
    // The order matters, as all cases share one directory. The last one leaves a file beside the
    // archive, and the first two need that name to be free.
    const Case cases[] = {
        {"a directory that takes no file", "", EACCES},
        {"a full disk", "", ENOSPC},
        {"no nodelist under the name", "half a list\r\n", 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        if (!c.besideBytes.empty()) writeText(dir / "NODELIST.358", c.besideBytes);
        // Planned after the file beside has been written and just before the unpack, so it is
        // meant for the placing of the list and not for the setup.
        if (c.error != 0) platform::planFault({.op = platform::FileOp::Create, .error = c.error});
        LaidUnpacker laid{"NODELIST.358", kList358};
        const nodelist::UnpackStep step = nodelist::unpackBeside(
            dir / "NODELIST.Z58", nodelist::Packed::Nodelist, laid.unpacker());
        // Cleared at once, so that a fault cannot outlast its own case; the last case plans none
        // and must run without one.
        platform::resetFaults();
        ASSERT_TRUE(step.outcome.ok()) << step.outcome.failure;
        // The outcome is ok in spite of the failed placing. This flag alone tells the caller that
        // the path lasts only as long as the run directory.
        EXPECT_TRUE(step.forThisRun);
        EXPECT_EQ(step.outcome.path, kept("NODELIST.358"));
        EXPECT_EQ(readText(kept("NODELIST.358")), kList358);
        EXPECT_EQ(nodelist::keptForRunDirectory(), platform::directoryOf(kept("NODELIST.358")));
        // With nothing beside, the expected text is empty, so a partly written list left there
        // would show up here. In the last case the half list must survive untouched.
        EXPECT_EQ(readText(dir / "NODELIST.358"), c.besideBytes) << "beside as it was";
        // The notice is two lines of text built from the step, naming both the list and the
        // archive.
        const auto [line1, line2] = nodelist::forThisRunNotice(step);
        EXPECT_EQ(line1, "Could not write NODELIST.358 beside NODELIST.Z58");
        EXPECT_EQ(line2, "Unpacked for this run only - nothing is lost");
        // The kept path is the same in each case, so a copy left over from one could pass for the
        // result of the next.
        platform::removeRunDirectory();
    }
}

TEST_F(UnpackBesideTest, AFailedUnpackOrAnArchiveWithoutTheListPlacesNothing) {
    writeText(dir / "NODELIST.Z58", kZipBytes);
    struct Case {
        const char* what;
        LaidUnpacker laid;
        nodelist::Packed kind;
        std::string failure;
        std::string remedy;
    };
    // A failure of the unpacker is handed on with its own two texts. When the unpacking works but
    // the content is wrong, unpackBeside gives its own message. What counts as wrong depends on
    // the kind asked for: the last case holds a valid nodelist and still fails, because a nodediff
    // was wanted.
    const Case cases[] = {
        {"the unpacker failed", {"NODELIST.358", kList358, "Unpacking failed"},
         nodelist::Packed::Nodelist, "Unpacking failed", "what to do"},
        {"another file", {"README.TXT", "hello\r\n"}, nodelist::Packed::Nodelist,
         "NODELIST.Z58 holds no nodelist", "Nothing is unpacked from it"},
        {"no nodelist inside", {"NODELIST.358", "hello\r\n"}, nodelist::Packed::Nodelist,
         "NODELIST.Z58 holds no nodelist", "Nothing is unpacked from it"},
        {"a list where a diff is wanted", {"NODELIST.358", kList358}, nodelist::Packed::Nodediff,
         "NODELIST.Z58 holds no nodediff", "Nothing is unpacked from it"},
    };
    // Taken by value because the cases are const, while the unpacker has to count its calls in the
    // object.
    for (Case c : cases) {
        SCOPED_TRACE(c.what);
        const nodelist::UnpackStep step =
            nodelist::unpackBeside(dir / "NODELIST.Z58", c.kind, c.laid.unpacker());
        // One call and no second try, whatever the outcome.
        EXPECT_EQ(c.laid.calls, 1);
        EXPECT_EQ(step.outcome.failure, c.failure);
        EXPECT_EQ(step.outcome.remedy, c.remedy);
        EXPECT_EQ(platform::listDirectory(dir.path(), "*").size(), 1u) << "the archive alone";
        // The empty text means that nothing was kept for the run either: a rejected file is not
        // saved as a fallback.
        EXPECT_EQ(nodelist::keptForRunDirectory(), "");
    }
}

}  // namespace
}  // namespace nodelist_test
