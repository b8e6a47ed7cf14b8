/*
 * Checks the bytes fido::encodeRequestMessage writes, mostly against a message put together by
 * hand from MessageHeader and kludge of the support header. Two tests compare whole messages, one
 * within a zone and one between zones; the others look at single rules such as cut names, dropped
 * control bytes and absent kludges. asText turns the bytes into a string, so that they can be
 * compared and searched as text.
 */
#include "fido/stored_message.h"

#include <gtest/gtest.h>

#include <string>

#include "message_bytes.h"

namespace {

using varo_test::asText;
using varo_test::kludge;
using varo_test::MessageHeader;

// The header of a message from 2:240/5 to 2:240/17, written at 09:05:07 on
// 5 March 1991 with the default flags.
std::string sameZoneHeader(const std::string& from, const std::string& to,
                           const std::string& subject) {
    MessageHeader h;
    h.text(0, from);
    h.text(36, to);
    h.text(72, subject);
    h.text(144, "05 Mar 91  09:05:07");
    h.word(166, 17);   // destination node
    h.word(168, 5);    // origin node
    h.word(172, 240);  // origin net
    h.word(174, 240);  // destination net
    // Date and time are packed into words: years from 1980 times 512, month times 32, plus the
    // day, here 5632 + 96 + 5 = 5733.
    h.word(176, (1991 - 1980) * 512 + 3 * 32 + 5);
    // Seconds are stored halved, so 7 becomes 3 and the word is 18432 + 160 + 3 = 18595.
    h.word(178, 9 * 2048 + 5 * 32 + 7 / 2);
    h.word(186, 0x0983);
    return h.bytes;
}

// The same moment that sameZoneHeader writes out as text and words; change both together.
const platform::ClockTime k5Mar1991{1991, 3, 5, 9, 5, 7, 15};

TEST(StoredMessage, SameZoneRequestFromAPointByteForByte) {
    // Both addresses are in zone 2, so no INTL is expected. The own point 3 appears in FMPT and
    // again in MSGID; the target has point 0 and gets no TOPT.
    fido::RequestMessage m;
    m.fromName = "Point Operator";
    m.toName = "Ann Sample";
    m.subject = "NODELIST NODEDIFF";
    m.own = {2, 240, 5, 3};
    m.target = {2, 240, 17, 0};
    m.written = k5Mar1991;
    m.msgidSerial = 0x27d35f43;

    const std::string expected =
        sameZoneHeader("Point Operator", "Ann Sample", "NODELIST NODEDIFF") + kludge("FMPT 3") +
        kludge("MSGID: 2:240/5.3 27d35f43") + kludge("Sucking done by VARO 1.40+") + "\r\n";
    EXPECT_EQ(asText(fido::encodeRequestMessage(m)), expected);
}

TEST(StoredMessage, InterzoneRequestToAPointByteForByte) {
    // Zones 2 and 1 differ, so INTL comes first, without points. The target's point 4 goes into
    // TOPT, and the own point 0 leaves FMPT out. The thanks text follows the kludges, before the
    // closing line end.
    fido::RequestMessage m;
    m.fromName = "Point Operator";
    m.toName = "Joe Remote";
    m.subject = "FILES !SECRET";
    m.own = {2, 240, 5, 0};
    m.target = {1, 101, 202, 4};
    m.attributes = 0x0B81;
    m.written = platform::ClockTime{2024, 11, 23, 14, 30, 59, 99};
    m.thanksText = "Thanks, Joe!\r\n";
    m.msgidSerial = 0xed3bd63d;

    MessageHeader h;
    h.text(0, "Point Operator");
    h.text(36, "Joe Remote");
    h.text(72, "FILES !SECRET");
    h.text(144, "23 Nov 24  14:30:59");
    h.word(166, 202);
    h.word(168, 5);
    h.word(172, 240);
    h.word(174, 101);
    h.word(176, (2024 - 1980) * 512 + 11 * 32 + 23);
    h.word(178, 14 * 2048 + 30 * 32 + 59 / 2);
    h.word(186, 0x0B81);
    const std::string expected = h.bytes + kludge("INTL 1:101/202 2:240/5") + kludge("TOPT 4") +
                                 kludge("MSGID: 2:240/5 ed3bd63d") +
                                 kludge("Sucking done by VARO 1.40+") +
                                 "Thanks, Joe!\r\n"
                                 "\r\n";
    EXPECT_EQ(asText(fido::encodeRequestMessage(m)), expected);
}

TEST(StoredMessage, PointZeroWritesNoTopt) {
    fido::RequestMessage m;
    m.own = {2, 240, 5, 0};
    m.target = {2, 240, 17, 0};
    const std::string text = asText(fido::encodeRequestMessage(m));
    EXPECT_EQ(text.find("TOPT"), std::string::npos);
    EXPECT_EQ(text.find("INTL"), std::string::npos);
}

TEST(StoredMessage, LongNamesKeepTheirZeroByte) {
    // Each text is at least as long as its field of 36 or 72 bytes, so it is cut to 35 or 71
    // characters. A name of exactly 36 is cut too, as its NUL needs the last byte.
    fido::RequestMessage m;
    m.toName = std::string(40, 'T');
    m.fromName = std::string(36, 'F');
    m.subject = std::string(80, 'S');
    const std::vector<uint8_t> bytes = fido::encodeRequestMessage(m);
    EXPECT_EQ(asText(bytes).substr(36, 36), std::string(35, 'T') + '\0');
    EXPECT_EQ(asText(bytes).substr(0, 36), std::string(35, 'F') + '\0');
    EXPECT_EQ(asText(bytes).substr(72, 72), std::string(71, 'S') + '\0');
}

TEST(StoredMessage, ControlBytesAreLeftOutOfTheHeaderTexts) {
    using namespace std::string_literals;
    // Control bytes are removed, not turned into blanks, so "Ann\r\nSample" becomes "AnnSample".
    fido::RequestMessage m;
    m.fromName = "Point\x1bOperator";
    m.toName = "Ann\r\nSample";
    m.subject = "NODELIST\0FILES !PW\t"s;  // a NUL would end the subject for every reader
    m.own = {2, 240, 5, 0};
    m.target = {2, 240, 17, 0};
    m.written = k5Mar1991;
    // Just the header is compared, as the kludges after it are not the matter here.
    EXPECT_EQ(asText(fido::encodeRequestMessage(m)).substr(0, fido::kHeaderSize),
              sameZoneHeader("PointOperator", "AnnSample", "NODELISTFILES !PW"));
}

TEST(StoredMessage, DateTextAlwaysHas19Characters) {
    // Day and time are padded to two digits and the year is cut to two, so 2000 is written "00": 9
    // characters, two blanks and 8 more make 19.
    EXPECT_EQ(fido::messageDateText({1991, 3, 5, 14, 5, 9, 0}), "05 Mar 91  14:05:09");
    EXPECT_EQ(fido::messageDateText({2000, 12, 31, 0, 0, 0, 0}), "31 Dec 00  00:00:00");
    EXPECT_EQ(fido::messageDateText({2009, 1, 1, 23, 59, 59, 0}).size(), 19u);
}

}  // namespace
