/*
 * Tells UTF-8 from CP437 text and converts the one into the other. Utf8Check takes its input piece
 * by piece, and isUtf8Text gives the same judgement on a whole string or on blocks fetched through
 * a reader. Of the conversions, toCp437Exact gives up when a character has no place in CP437,
 * while toCp437Shown puts a question mark there and remembers where.
 */
#include "platform/charset.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// "Grüße" in UTF-8 and in CP437, byte by byte.
const std::string kGruesseUtf8 =
    "Gr\xC3\xBC\xC3\x9F"
    "e";
// The "e" stands in a literal of its own because a hex escape takes in all hex digits that follow:
// "\xE1e" would be read as one number.
const std::string kGruesseCp437 =
    "Gr\x81\xE1"
    "e";

// Two things are needed for true: at least one character of several bytes, and no invalid sequence
// anywhere. Plain ASCII and empty input are therefore false, and a single bad byte outweighs valid
// lines before it.
TEST(Charset, WhatCountsAsUtf8Text) {
    struct Case {
        const char* what;
        std::string bytes;
        bool utf8;
    };
    const Case cases[] = {
        {"plain ASCII reads the same either way", "NODELIST.ZIP  12345\r\n", false},
        {"nothing", "", false},
        {"umlauts in UTF-8", kGruesseUtf8, true},
        {"box drawing in UTF-8", "\xE2\x95\x94\xE2\x95\x90\xE2\x95\x97", true},
        {"a four-byte character", "smile \xF0\x9F\x98\x80", true},
        {"the same umlauts in CP437", kGruesseCp437, false},
        {"a CP437 frame", "\xC9\xCD\xBB", false},
        {"an overlong slash", "a\xC0\xAF", false},
        {"a surrogate", "\xED\xA0\x80", false},
        {"beyond U+10FFFF", "\xF4\x90\x80\x80", false},
        {"cut at the end", "ok \xC3", false},
        {"valid lines, then one CP437 byte", kGruesseUtf8 + "\r\nA\x81\r\n", false},
    };
    for (const Case& c : cases) EXPECT_EQ(platform::isUtf8Text(c.bytes), c.utf8) << c.what;
}

TEST(Charset, ACharacterCutBetweenTwoReads) {
    platform::Utf8Check check;
    check.feed("Gr\xC3");
    EXPECT_FALSE(check.isUtf8Text());  // not complete yet
    check.feed("\xBC\xE2\x95");
    check.feed("\x94 end\r\n");
    EXPECT_TRUE(check.isUtf8Text());
    check.feed("\x81");  // a CP437 byte later on spoils the whole
    // A valid character after the bad byte does not mend the verdict.
    check.feed("\xC3\xBC");
    EXPECT_FALSE(check.isUtf8Text());

    // Large pieces convert in several rounds.
    platform::Utf8Check big;
    std::string many;
    for (int i = 0; i < 5000; ++i) many += "\xC3\xA9";
    big.feed(many);
    EXPECT_TRUE(big.isUtf8Text());
}

// It is all or nothing: one character outside CP437, or one broken sequence, gives nullopt for the
// whole name. Empty input converts to an empty string, which is not a failure.
TEST(Charset, ExactConversion) {
    EXPECT_EQ(platform::toCp437Exact(kGruesseUtf8), kGruesseCp437);
    EXPECT_EQ(platform::toCp437Exact("\xE2\x95\x94\xE2\x95\x90\xE2\x95\x97"), "\xC9\xCD\xBB");
    EXPECT_EQ(platform::toCp437Exact("\xC3\x89T\xC3\x89.ZIP"), "\x90T\x90.ZIP");  // ÉTÉ.ZIP
    EXPECT_EQ(platform::toCp437Exact("PLAIN.TXT"), "PLAIN.TXT");
    EXPECT_EQ(platform::toCp437Exact(""), "");
    EXPECT_EQ(platform::toCp437Exact("PRICE\xE2\x82\xAC.ZIP"), std::nullopt);  // the euro sign
    EXPECT_EQ(platform::toCp437Exact("\xD0\x96.ZIP"), std::nullopt);           // Cyrillic Zhe
    EXPECT_EQ(platform::toCp437Exact("A\xFF"), std::nullopt);
    EXPECT_EQ(platform::toCp437Exact("A\xC3"), std::nullopt);
}

TEST(Charset, ShownWithMarks) {
    struct Case {
        const char* what;
        std::string utf8;
        std::string text;
        std::vector<std::size_t> unheld;
    };
    // The numbers in unheld are places in the converted text, not in the input: the Zhe starts at
    // byte 5 of the UTF-8 but is marked at 3. A cut character gets one mark, and so do the two
    // leftover bytes at the start of a piece. In "\x81\xE1x" the second byte would begin a new
    // character, so there are two marks.
    const Case cases[] = {
        {"all held", kGruesseUtf8, kGruesseCp437, {}},
        {"euro and Cyrillic",
         "5\xE2\x82\xAC \xD0\x96"
         "e\xC3\xA9",
         "5? ?e\x82",
         {1, 3}},
        {"a four-byte character is one mark", "a\xF0\x9F\x98\x80z", "a?z", {1}},
        {"a byte of no character",
         "a\xFF"
         "b",
         "a?b",
         {1}},
        {"cut at the end of a piece", "ab\xE2\x94", "ab?", {2}},
        {"the rest of a cut character",
         "\x94\x80"
         "cd",
         "?cd",
         {0}},
        {"CP437 bytes in a UTF-8 list", "\x81\xE1x", "??x", {0, 1}},
    };
    for (const Case& c : cases) {
        const platform::ShownText shown = platform::toCp437Shown(c.utf8);
        EXPECT_EQ(shown.text, c.text) << c.what;
        EXPECT_EQ(shown.unheld, c.unheld) << c.what;
    }
}

// The arguments of holds are a start and a length. The question mark lies at 13, so 0 to 11 is
// held and 0 to 13 is not. A range past the end of the text counts as held.
TEST(Charset, WhetherAColumnIsHeld) {
    // "ÉTÉ.ZIP  12  Ж": the name column holds, the description does not.
    const platform::ShownText shown = platform::toCp437Shown("\xC3\x89T\xC3\x89.ZIP  12  \xD0\x96");
    EXPECT_EQ(shown.text, "\x90T\x90.ZIP  12  ?");
    EXPECT_TRUE(shown.holds(0, 12));
    EXPECT_FALSE(shown.holds(0, 14));
    EXPECT_FALSE(shown.holds(13, 1));
    EXPECT_TRUE(shown.holds(14, 5));
    EXPECT_TRUE(platform::toCp437Shown("").holds(0, 12));
}

}  // namespace

namespace {

// A whole file, read in blocks by the caller's reader: ASCII is skipped
// without the decoder, a character cut between two reads still counts.
TEST(Utf8File, ReadBlockByBlock) {
    // Stands in for a file: each call hands over at most piece bytes, and 0 once the end is
    // reached.
    const auto readsOf = [](const std::string& bytes, std::size_t piece) {
        std::size_t at = 0;
        return platform::isUtf8Text([&](char* into, std::size_t room) {
            const std::size_t got = std::min({room, piece, bytes.size() - at});
            std::copy_n(bytes.data() + at, got, into);
            at += got;
            return got;
        });
    };
    // The É takes bytes 303 and 304, so a first read of 304 bytes ends between its two halves.
    // Cutting the text to 304 bytes leaves the first half alone, which is not valid.
    const std::string utf8 = std::string(300, 'a') + "CAF\xC3\x89.ZIP\r\n" + std::string(300, 'b');
    EXPECT_TRUE(readsOf(utf8, 1000));
    EXPECT_TRUE(readsOf(utf8, 304));  // É cut between two reads
    EXPECT_FALSE(readsOf(std::string(300, 'a'), 7));
    EXPECT_FALSE(readsOf("CAF\x90.ZIP", 3));
    EXPECT_FALSE(readsOf(utf8.substr(0, 304), 1000));  // ends inside a character
}

}  // namespace
