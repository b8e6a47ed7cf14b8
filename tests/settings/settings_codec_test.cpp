/*
 * Checks the settings codec, which turns a Config into a 1500-byte image of LF-ended texts and
 * binary fields at fixed offsets, and back. Most tests encode a record, then look at raw bytes or
 * decode the image into a fresh default record and compare. Others patch, shorten or invent images
 * to see how the decoder treats zero flags, missing line feeds and early ends. Since decoding
 * fills an existing record, what that record held beforehand matters in each test. The last test
 * covers how the path of the settings file is derived.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <random>
#include <string>
#include <vector>

#include "same_settings.h"
#include "settings/config.h"
#include "settings/settings_file.h"

namespace {

using settings::Config;
using settings_test::expectSameSettings;
using Bytes = std::vector<uint8_t>;

Config defaults() { return settings::defaultConfig(); }

// Overwrites bytes in place and adds no line feed or zero byte. Nothing checks the range, so at
// plus the text's length must stay within bytes.size().
void put(Bytes& bytes, std::size_t at, const std::string& text) {
    std::copy(text.begin(), text.end(), bytes.begin() + at);
}

// Builds a text that cycles through 20 consecutive characters, so a shifted or shortened field
// does not compare equal as a run of one letter might. Started at 'o' (111) it reaches 130, so the
// long outbound path also carries bytes above 0x7F.
std::string textOf(std::size_t length, char first) {
    std::string text;
    for (std::size_t i = 0; i < length; ++i) text += static_cast<char>(first + i % 20);
    return text;
}

// Decodes into fresh defaults, so a value in the result comes from the image or from the defaults,
// never from the record that was written.
Config roundTrip(const Config& written) {
    Config read = defaults();
    settings::decodeSettings(settings::encodeSettings(written), read);
    return read;
}

TEST(SettingsCodec, DefaultWriteIsExactlyTheLayout) {
    // Starting from zeros also checks the gaps: whatever the encoder leaves between fields must be
    // 0. An empty text still takes a bare line feed at its offset.
    Bytes expected(1500, 0);
    put(expected, 0, std::string(settings::kBuiltInSysopName) + "\n");
    put(expected, 36, std::string(settings::kBuiltInAddress) + "\n");
    put(expected, 60, "\n");
    put(expected, 150, "\n");
    // The flag word is stored low byte first: 0x0983 becomes 83 09.
    put(expected, 242, "\x83\x09\x01\x01");
    put(expected, 250, "\n");
    // One line feed for each of the six empty packer commands; they are packed together, not
    // spaced at fixed slots.
    put(expected, 976, "\n\n\n\n\n\n");
    put(expected, 1280, "\n");  // no mailer type, then the two swap bytes, 0
    // The swap path has no fixed offset: it follows the mailer line and the two swap bytes. With
    // no mailer it starts at 1283, with "Frontdoor" at 1292.
    put(expected, 1283, "/\n");
    put(expected, 1296, "\n");
    EXPECT_EQ(settings::encodeSettings(defaults()), expected);
}

TEST(SettingsCodec, EveryFieldRoundTripsAtFullCapacity) {
    Config full = defaults();
    full.sysopName = textOf(35, 'A');
    full.ownAddress = "32767:32767/32767.9";
    full.netmailPath = "/" + textOf(50, 'a');
    full.systemPath = "/" + textOf(50, 'b');
    full.userlistPath = "/" + textOf(50, 'c');
    full.baudRate = 19200;
    full.statusFlags = 0x0D83;  // every flag the operator sets but Hold, which Crash excludes
    full.rescanEnabled = 0;
    full.thanksEnabled = 0;
    // The zero in the middle shows that these are copied as bytes, not read as a text that ends at
    // the first zero.
    full.reservedBytes = {1, 0xFF, 0, 7};
    for (int n = 0; n < settings::kFilelistSlots; ++n) {
        // 7 + 43 characters make the 50 a list path may have, and the alias below has 1 + 7 = 8.
        // With two line feeds a slot takes 60 bytes, so ten slots from 368 end at 968, before the
        // packers at 976.
        full.filelists[n].path = "/lists/" + textOf(43, static_cast<char>('A' + n));
        full.filelists[n].alias = "\x8E" + textOf(7, static_cast<char>('a' + n));
    }
    for (int n = 0; n < settings::kPackerSlots; ++n) {
        full.packers[n].command = textOf(48, static_cast<char>('K' + n));
    }
    full.mailerType = "Frontdoor";
    full.swapEnabled = 1;
    full.useEms = 1;
    // Frontdoor takes 9 bytes, its line feed 1, the swap bytes 2, this path 3 and its line feed 1:
    // 16 in all, which ends exactly at 1296.
    full.swapPath = "/sw";  // the room Frontdoor leaves
    full.rescanCommand = textOf(42, '0');
    // 99 characters and a line feed from 1400 fill the image to its last byte, 1499.
    full.outboundPath = "/" + textOf(98, 'o');
    const Bytes image = settings::encodeSettings(full);
    EXPECT_EQ(image.size(), 1500u);
    expectSameSettings(roundTrip(full), full);
}

TEST(SettingsCodec, ATextCutBeforeBlanksIsStoredAsItReadsBack) {
    Config written = defaults();
    written.mailerType = "Front       door";  // cut at 12 it would end in blanks
    const Bytes image = settings::encodeSettings(written);
    EXPECT_EQ(std::string(image.begin() + 1280, image.begin() + 1286), "Front\n");
    // The room is counted from the text as stored: "Front" has 5 characters, and 12 - 5 = 7.
    EXPECT_EQ(settings::swapPathRoom(written.mailerType), 7u);
    // Encoding what was read back must give the same image, so loading and saving does not alter
    // the file.
    EXPECT_EQ(settings::encodeSettings(roundTrip(written)), image)
        << "written again, the same bytes";
}

TEST(SettingsCodec, TheOutboundIsALineAt1400) {
    Config written = defaults();
    written.outboundPath = "/var/spool/ftn/outb";
    // The default image has zeros at 1400, not a bare line feed, so the outbound line is the only
    // difference expected.
    Bytes expected = settings::encodeSettings(defaults());
    put(expected, 1400, "/var/spool/ftn/outb\n");
    EXPECT_EQ(settings::encodeSettings(written), expected);
    EXPECT_EQ(roundTrip(written).outboundPath, "/var/spool/ftn/outb");
}

// Slot numbers are not stored. The lists of slots 0, 3 and 7 are written one after another and
// come back in 0, 1 and 2, with the blanks around a path dropped.
TEST(SettingsCodec, EmptySlotsAreSkippedAndPairsComeBackPacked) {
    Config written = defaults();
    written.filelists[0] = {"/a/LIST0.ZIP", "ZERO"};
    written.filelists[3] = {"  /a/list3.txt  ", "THREE"};
    // A list without an alias still writes the alias's line feed. Without it the reader, which
    // takes lines in pairs, would use the next path as this list's alias.
    written.filelists[7] = {"/a/LIST7", ""};
    const Bytes image = settings::encodeSettings(written);
    const std::string section(image.begin() + 368, image.begin() + 368 + 60);
    EXPECT_EQ(section.substr(0, section.find('\0')),
              "/a/LIST0.ZIP\nZERO\n/a/list3.txt\nTHREE\n/a/LIST7\n\n");

    const Config read = roundTrip(written);
    EXPECT_EQ(read.filelists[0].path, "/a/LIST0.ZIP");
    EXPECT_EQ(read.filelists[1].path, "/a/list3.txt");
    EXPECT_EQ(read.filelists[1].alias, "THREE");
    EXPECT_EQ(read.filelists[2].path, "/a/LIST7");
    EXPECT_EQ(read.filelists[2].alias, "");
    for (int n = 3; n < settings::kFilelistSlots; ++n) {
        EXPECT_EQ(read.filelists[n].path, "") << n;
        EXPECT_EQ(read.filelists[n].alias, "") << n;
    }
}

// A stored flag word of 0 counts as not set: the decoder leaves the word that the record already
// holds.
TEST(SettingsCodec, StoredFlagsZeroKeepsTheDefaultWord) {
    Bytes image = settings::encodeSettings(defaults());
    image[242] = 0;
    image[243] = 0;
    Config read = defaults();
    read.statusFlags = fido::kDefaultStatusFlags;
    settings::decodeSettings(image, read);
    EXPECT_EQ(read.statusFlags, 0x0983);
}

TEST(SettingsCodec, TooLongTextsAreCutAndNeighboursStayIntact) {
    Config written = defaults();
    written.sysopName = std::string(80, 'N');
    written.netmailPath = std::string(120, 'p');
    // Uncut, 300 characters from 1296 would run over the outbound line at 1400 and past the end of
    // the image at 1500.
    written.rescanCommand = std::string(300, 'r');
    const Bytes image = settings::encodeSettings(written);
    ASSERT_EQ(image.size(), 1500u);
    const Config read = roundTrip(written);
    EXPECT_EQ(read.sysopName, std::string(35, 'N'));
    // The address starts at 36, right after the 35 characters of the name and their line feed, so
    // it is the first to suffer if the name is not cut.
    EXPECT_EQ(read.ownAddress, settings::kBuiltInAddress);
    EXPECT_EQ(read.netmailPath, std::string(51, 'p'));
    EXPECT_EQ(read.systemPath, "");
    EXPECT_EQ(read.rescanCommand, std::string(42, 'r'));
}

// The mailer block has 16 bytes before the rescan-command line at 1296.
TEST(SettingsCodec, MailerBlockNeverRunsIntoTheRescanLine) {
    EXPECT_EQ(settings::swapPathRoom("Frontdoor"), 3u);
    // Trailing blanks of a mailer type that needs no cut still take up room: 10 characters leave
    // 12 - 10 = 2, although the reader drops the blanks.
    EXPECT_EQ(settings::swapPathRoom("Binkley   "), 2u);
    EXPECT_EQ(settings::swapPathRoom(""), 12u);
    EXPECT_EQ(settings::swapPathRoom(std::string(24, 'm')), 0u);

    struct Case {
        std::string mailer;
        std::string swapPath;
        std::string mailerBack;
        std::string swapBack;
    };
    const Case cases[] = {
        {"Binkley   ", "/ab", "Binkley", "/"},  // one too many: not stored
        {"Binkley   ", "/a", "Binkley", "/a"},  // exactly fits
        {std::string(24, 'm'), "/", std::string(12, 'm'), "/"},
    };
    for (const Case& c : cases) {
        Config written = defaults();
        written.mailerType = c.mailer;
        written.swapPath = c.swapPath;
        written.rescanCommand = "binkd -q";
        const Bytes image = settings::encodeSettings(written);
        // The rescan line must start at 1296 whatever the mailer and swap path are. "Binkley   "
        // with "/ab" would need 10 + 1 + 2 + 3 + 1 = 17 bytes, one more than the block has.
        EXPECT_EQ(std::string(image.begin() + 1296, image.begin() + 1305), "binkd -q\n");
        const Config read = roundTrip(written);
        EXPECT_EQ(read.mailerType, c.mailerBack) << c.mailer;
        EXPECT_EQ(read.swapPath, c.swapBack) << c.mailer;
        EXPECT_EQ(read.rescanCommand, "binkd -q");
    }
}

// An older writer let a long swap path run on; the rescan line written after
// it wins, and the swap path reads as far as its line goes.
TEST(SettingsCodec, OverlongSwapPathOfAnOlderWriterReadsAsThePartSays) {
    Bytes image = settings::encodeSettings(defaults());
    // The explicit length of 16 keeps the zero byte, which would otherwise end the string. The
    // literal is split because a hex escape would take the C that follows as another digit.
    put(image, 1280,
        std::string("Frontdoor\n\x01\x00"
                    "C:\\S",
                    16));
    // The swap path starts at 1292 and has no line feed of its own, so its line runs on through
    // this text to the line feed after "fd.bat".
    put(image, 1296, "fd.bat\n");
    Config read = defaults();
    settings::decodeSettings(image, read);
    EXPECT_EQ(read.mailerType, "Frontdoor");
    EXPECT_EQ(read.swapEnabled, 1);
    EXPECT_EQ(read.swapPath, "C:\\Sfd.bat");
    EXPECT_EQ(read.rescanCommand, "fd.bat");
}

TEST(SettingsCodec, FieldsPastTheEndOfAShortFileKeepTheirDefaults) {
    Config written = defaults();
    written.filelists[0] = {"/l/A", "A"};
    written.packers[0].command = "nomarch";
    written.mailerType = "Binkley   ";
    written.swapEnabled = 1;
    written.rescanCommand = "binkd -r";
    const Bytes full = settings::encodeSettings(written);

    Config kept = defaults();
    // Values that differ from the defaults show that a missing field is left alone, not reset.
    kept.mailerType = "kept";
    kept.rescanCommand = "kept";
    Config read = kept;
    // 1000 bytes hold the lists and the packer lines from 976, but end before the mailer block at
    // 1280.
    settings::decodeSettings(Bytes(full.begin(), full.begin() + 1000), read);
    EXPECT_EQ(read.filelists[0].path, "/l/A");
    EXPECT_EQ(read.packers[0].command, "nomarch");
    EXPECT_EQ(read.mailerType, "kept");
    EXPECT_EQ(read.swapEnabled, 0);
    EXPECT_EQ(read.rescanCommand, "kept");

    read = kept;
    // Cut at 1296, the mailer block is complete and the rescan line is missing altogether.
    settings::decodeSettings(Bytes(full.begin(), full.begin() + 1296), read);
    EXPECT_EQ(read.mailerType, "Binkley");
    EXPECT_EQ(read.swapEnabled, 1);
    EXPECT_EQ(read.rescanCommand, "kept");
}

// The capacities count characters without the line feed, such as 35 for the name. The swap path
// has a lower bound too: it must not come back empty.
void expectWithinCapacity(const Config& c) {
    EXPECT_LE(c.sysopName.size(), settings::kSysopNameCap);
    EXPECT_LE(c.ownAddress.size(), settings::kAddressCap);
    EXPECT_LE(c.netmailPath.size(), settings::kPathCap);
    EXPECT_LE(c.systemPath.size(), settings::kPathCap);
    EXPECT_LE(c.userlistPath.size(), settings::kPathCap);
    for (const auto& slot : c.filelists) {
        EXPECT_LE(slot.path.size(), settings::kListPathCap);
        EXPECT_LE(slot.alias.size(), settings::kAliasCap);
    }
    for (const auto& packer : c.packers) EXPECT_LE(packer.command.size(), settings::kPackerCap);
    EXPECT_LE(c.mailerType.size(), settings::kMailerTypeCap);
    EXPECT_LE(c.swapPath.size(), settings::kSwapPathCap);
    EXPECT_FALSE(c.swapPath.empty());
    EXPECT_LE(c.rescanCommand.size(), settings::kRescanCommandCap);
}

TEST(SettingsCodec, AnyBytesDecodeWithinCapacity) {
    // The fixed seed gives the same inputs in each run, so a failure can be repeated.
    std::mt19937 random(1234);
    std::vector<Bytes> inputs = {Bytes(1500, 'A'), Bytes(1500, 0xFF), Bytes(1500, '\n'),
                                 Bytes(1499, ' '), Bytes(0),          Bytes(3, 1)};
    for (int n = 0; n < 200; ++n) {
        // Lengths run from 0 to 1999, so there are images that end early and images longer than
        // 1500 bytes.
        Bytes bytes(random() % 2000);
        for (uint8_t& b : bytes) b = static_cast<uint8_t>(random());
        inputs.push_back(std::move(bytes));
    }
    for (const Bytes& bytes : inputs) {
        Config read = defaults();
        settings::decodeSettings(bytes, read);
        expectWithinCapacity(read);
    }
}

TEST(SettingsCodec, LinesWithoutLineFeedsEndAtTheirLimit) {
    Bytes image(1500, 'x');
    Config read = defaults();
    settings::decodeSettings(image, read);
    EXPECT_EQ(read.sysopName, std::string(35, 'x'));
    // Each slot reads 51 + 9 bytes, so the section stays before the packers.
    EXPECT_EQ(read.filelists[9].path, std::string(50, 'x'));
    EXPECT_EQ(read.filelists[9].alias, std::string(8, 'x'));
    EXPECT_EQ(read.packers[5].command, std::string(48, 'x'));
}

// A path from the environment is used as it stands. Otherwise a final ".exe", in either case,
// gives way to ".SYS", and any other program path has ".SYS" appended. Only the very end counts:
// "/x.exe/varo" and "/x/varo.exe.old" keep their ".exe".
TEST(SettingsPath, IsDerivedFromTheEnvironmentOrTheProgram) {
    struct Case {
        std::optional<std::string> env;
        std::string exe;
        std::string expected;
    };
    const Case cases[] = {
        {std::nullopt, "/opt/varo/varo", "/opt/varo/varo.SYS"},
        {std::nullopt, "c:/varo/varo.exe", "c:/varo/varo.SYS"},
        {std::nullopt, "/x/VARO.EXE", "/x/VARO.SYS"},
        {std::nullopt, "/x.exe/varo", "/x.exe/varo.SYS"},
        {std::nullopt, "/x/varo.exe.old", "/x/varo.exe.old.SYS"},
        {std::string("/etc/varo/VARO.SYS"), "/opt/varo/varo", "/etc/varo/VARO.SYS"},
        {std::string(""), "/opt/varo/varo", "/opt/varo/varo.SYS"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(settings::deriveSettingsPath(c.env, c.exe), c.expected) << c.exe;
    }
}

}  // namespace
