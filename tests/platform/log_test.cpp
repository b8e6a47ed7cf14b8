/*
 * Checks how a log line is laid out and what each write reports: written, off, a first failure or
 * a later one. The fixture fixes the clock so that whole lines can be compared, which leaves the
 * process id as the one part to be looked up. The clock and the fault plan are shared by the
 * process and are put back after each fixture test.
 */
#include "platform/log.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/faults.h"
#include "scratch_dir.h"

namespace {

platform::ClockTime longestNight() {
    platform::ClockTime t;
    t.year = 2024;
    t.month = 12;
    t.day = 21;
    t.hour = 4;
    t.minute = 10;
    t.second = 33;
    // The layout has no hundredths. With 99 here, a rounded time would show 34 where the lines
    // below expect 33.
    t.hundredths = 99;
    return t;
}

class LogTest : public ::testing::Test {
protected:
    void SetUp() override { platform::setFixedClock(longestNight()); }
    void TearDown() override {
        // An empty value takes the fixed clock away again, so later tests do not inherit this
        // night.
        platform::setFixedClock(std::nullopt);
        platform::resetFaults();
    }
    std::string pid() const { return std::to_string(getpid()); }
    ScratchDir dir;
};

// The day and the time are padded to two digits, the process id is not. Each control character in
// the text becomes one space, so a CR followed by an escape gives two, and only the final line
// feed ends the line.
TEST(LogLine, TheMailersLayout) {
    platform::ClockTime t = longestNight();
    EXPECT_EQ(platform::logLine(platform::LogMark::Event, t, 4711, "request 2:240/1"),
              "+ 21 Dec 04:10:33 [4711] request 2:240/1\n");
    t.month = 1;
    t.day = 5;
    t.hour = 23;
    t.minute = 5;
    t.second = 9;
    EXPECT_EQ(platform::logLine(platform::LogMark::Error, t, 7, "could not write"),
              "! 05 Jan 23:05:09 [7] could not write\n");
    // A line feed or escape inside a name never makes a line of its own.
    EXPECT_EQ(platform::logLine(platform::LogMark::Event, t, 7, "a\nb\r\x1b[2Jc\x7f"),
              "+ 05 Jan 23:05:09 [7] a b  [2Jc \n");
}

TEST_F(LogTest, LinesAreAppended) {
    const std::string path = dir / "VARO.LOG";
    // The older line has to survive, so the log must open the file for appending and not start it
    // anew.
    writeText(path, "+ 20 Dec 23:59:59 [1] an older line\n");
    platform::Log log(path);
    EXPECT_EQ(log.write(platform::LogMark::Event, "compare NEW.TXT OLD.TXT"),
              platform::LogWrite::Written);
    EXPECT_EQ(log.write(platform::LogMark::Error, "Could not open Request List!"),
              platform::LogWrite::Written);
    EXPECT_EQ(readText(path),
              "+ 20 Dec 23:59:59 [1] an older line\n"
              "+ 21 Dec 04:10:33 [" +
                  pid() +
                  "] compare NEW.TXT OLD.TXT\n"
                  "! 21 Dec 04:10:33 [" +
                  pid() + "] Could not open Request List!\n");
}

TEST_F(LogTest, AMissingLogIsMadeAndNoLogIsOff) {
    const std::string path = dir / "VARO.LOG";
    platform::Log log(path);
    EXPECT_EQ(log.write(platform::LogMark::Event, "first"), platform::LogWrite::Written);
    struct stat info {};
    ASSERT_EQ(stat(path.c_str(), &info), 0);
    EXPECT_TRUE(S_ISREG(info.st_mode));
    // A Log made without a path is switched off, and its writes report that and not a failure.
    EXPECT_EQ(platform::Log().write(platform::LogMark::Event, "nowhere"), platform::LogWrite::Off);
}

TEST_F(LogTest, AFailureIsToldOnceAndTheLogGoesOnAfterwards) {
    const std::string path = dir / "VARO.LOG";
    platform::Log log(path);
    // Each log line makes one write call, so the plan stops the first two lines and lets the third
    // through.
    platform::planFault({.op = platform::FileOp::Write, .nth = 1, .error = ENOSPC, .times = 2});
    EXPECT_EQ(log.write(platform::LogMark::Event, "one"), platform::LogWrite::FirstFailure);
    EXPECT_EQ(log.lastError(), ENOSPC);
    // A separate result for later failures lets a caller tell the user once and stay quiet
    // afterwards.
    EXPECT_EQ(log.write(platform::LogMark::Event, "two"), platform::LogWrite::Failed);
    EXPECT_EQ(log.write(platform::LogMark::Event, "three"), platform::LogWrite::Written);
    // Lines that failed are dropped, not kept back and written later.
    EXPECT_EQ(readText(path), "+ 21 Dec 04:10:33 [" + pid() + "] three\n");
}

TEST_F(LogTest, NoLinkFollowedAndNoFifoWaitedOn) {
    const std::string target = dir / "elsewhere";
    writeText(target, "kept\n");
    const std::string link = dir / "VARO.LOG";
    ASSERT_EQ(symlink(target.c_str(), link.c_str()), 0);
    platform::Log viaLink(link);
    EXPECT_EQ(viaLink.write(platform::LogMark::Event, "x"), platform::LogWrite::FirstFailure);
    EXPECT_EQ(readText(target), "kept\n");

    const std::string fifo = dir / "FIFO.LOG";
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    // Opening a FIFO for writing normally waits for a reader. Whether a failure is the first is
    // remembered by each Log, so this new one reports a first failure again.
    platform::Log viaFifo(fifo);
    EXPECT_EQ(viaFifo.write(platform::LogMark::Event, "x"), platform::LogWrite::FirstFailure);

    platform::Log inDirectory(dir.path());
    EXPECT_EQ(inDirectory.write(platform::LogMark::Event, "x"), platform::LogWrite::FirstFailure);
}

TEST_F(LogTest, DashIsStandardError) {
    // The capture must begin before the write, or the line would go to the real standard error.
    testing::internal::CaptureStderr();
    platform::Log log("-");
    EXPECT_EQ(log.write(platform::LogMark::Event, "to the terminal"), platform::LogWrite::Written);
    EXPECT_EQ(testing::internal::GetCapturedStderr(),
              "+ 21 Dec 04:10:33 [" + pid() + "] to the terminal\n");
}

}  // namespace
