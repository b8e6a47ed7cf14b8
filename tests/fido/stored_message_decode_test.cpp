/*
 * Checks fido::decodeStoredMessage on messages laid out byte by byte: a header of 190 bytes, then
 * the text. message() builds a filled-in default with put and putWord, which the tests then
 * overwrite, extend or shorten. Many results are checked through destinationAddress, which joins
 * what was decoded: the INTL address if there is a usable one, else the own zone with the header
 * words, and the point from TOPT. The last test decodes the encoder's output, so a change of
 * layout has to be made on both sides.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "fido/stored_message.h"

namespace {

using fido::NodeAddress;
using Bytes = std::vector<uint8_t>;

// Writes no NUL after the text and does not grow the vector: the bytes from offset on must exist,
// and a name ends at the zeros already there.
void put(Bytes& bytes, std::size_t offset, const std::string& text) {
    std::copy(text.begin(), text.end(), bytes.begin() + offset);
}

// Header words are stored low byte first.
void putWord(Bytes& bytes, std::size_t offset, uint16_t value) {
    bytes[offset] = value & 0xFF;
    bytes[offset + 1] = value >> 8;
}

// A header laid out by hand as FTS-0001 places its fields, then the text.
Bytes message(const std::string& text, uint16_t attributes = 0x0983) {
    // Fields not set below stay zero. The text starts at 190 and gets no closing NUL, so tests
    // that need one add it.
    Bytes bytes(190, 0);
    put(bytes, 0, "Point Operator");
    put(bytes, 36, "Ann Sample");
    put(bytes, 72, "NODELIST !SECRET FILES");
    put(bytes, 144, "05 Mar 91  09:05:07");
    putWord(bytes, 166, 202);  // destination node
    putWord(bytes, 168, 5);    // origin node
    putWord(bytes, 172, 240);  // origin net
    putWord(bytes, 174, 101);  // destination net
    putWord(bytes, 186, attributes);
    bytes.insert(bytes.end(), text.begin(), text.end());
    return bytes;
}

TEST(DecodeStoredMessage, ReadsTheHeaderFieldsAndTheText) {
    const std::string text =
        "\x01INTL 1:101/202 2:240/5\r\n\x01TOPT 4\r\n\x01MSGID: 2:240/5 2b8d4f9c\r\n\r\n";
    const auto m = fido::decodeStoredMessage(message(text));
    ASSERT_TRUE(m);
    EXPECT_EQ(m->fromName, "Point Operator");
    EXPECT_EQ(m->toName, "Ann Sample");
    EXPECT_EQ(m->subject, "NODELIST !SECRET FILES");
    EXPECT_EQ(m->dateText, "05 Mar 91  09:05:07");
    EXPECT_EQ(m->destNode, 202);
    EXPECT_EQ(m->origNode, 5);
    EXPECT_EQ(m->origNet, 240);
    EXPECT_EQ(m->destNet, 101);
    EXPECT_EQ(m->attributes, 0x0983);
    EXPECT_TRUE(m->isFileRequest());
    // INTL names the destination first and the origin second, both without a point; the points are
    // decoded separately into toPoint and fromPoint.
    EXPECT_EQ(m->intlDestination, (NodeAddress{1, 101, 202, 0}));
    EXPECT_EQ(m->intlOrigin, (NodeAddress{2, 240, 5, 0}));
    EXPECT_EQ(m->toPoint, 4);
    EXPECT_EQ(m->fromPoint, 0);
    EXPECT_EQ(m->text, text);
    // The own zone 2 is passed in, but the zone 1 of the INTL line wins.
    EXPECT_EQ(fido::destinationAddress(*m, 2), (NodeAddress{1, 101, 202, 4}));
}

TEST(DecodeStoredMessage, WithoutIntlTheDestinationIsTheOwnZoneAndTheHeaderWords) {
    // The literal is split after \x01 because F is a hex digit and would otherwise be read as part
    // of the escape.
    const auto m =
        fido::decodeStoredMessage(message("\x01"
                                          "FMPT 3\r\n\r\n"));
    ASSERT_TRUE(m);
    EXPECT_FALSE(m->intlDestination);
    EXPECT_EQ(m->fromPoint, 3);
    EXPECT_EQ(fido::destinationAddress(*m, 2), (NodeAddress{2, 101, 202, 0}));
}

TEST(DecodeStoredMessage, ReadsWhatOtherWritersLeave) {
    // CR-only lines, kludge names in other cases, a zero byte after the text
    // and garbage after it and after the zero bytes of the name fields.
    Bytes bytes = message("\x01intl 2:240/5 1:101/202\r\x01Topt 3\r\x01MSGID: x\r\r");
    put(bytes, 0, std::string("Ann Sample\0\x8d\xff\x7f", 14));
    put(bytes, 36, std::string("Point Operator\0\x30\x50\xe8", 18));
    // These ten bytes are shorter than the subject message() wrote, so the tail of the old one
    // stays behind them as more garbage.
    put(bytes, 72, std::string("FILES\0\0\x5f\xaf\x47", 10));
    // This zero ends the text. The TOPT 9 behind it must not replace the point 3 read before it.
    bytes.push_back(0);
    for (const char c : std::string("\x01TOPT 9\r garbage")) bytes.push_back(c);
    const auto m = fido::decodeStoredMessage(bytes);
    ASSERT_TRUE(m);
    EXPECT_EQ(m->fromName, "Ann Sample");
    EXPECT_EQ(m->toName, "Point Operator");
    EXPECT_EQ(m->subject, "FILES");
    EXPECT_EQ(m->text, "\x01intl 2:240/5 1:101/202\r\x01Topt 3\r\x01MSGID: x\r\r");
    // The own zone is 1 here, so the zone 2 shows that the lower-case intl line was understood.
    EXPECT_EQ(fido::destinationAddress(*m, 1), (NodeAddress{2, 240, 5, 3}));
}

TEST(DecodeStoredMessage, FieldsWithoutAZeroByteKeepAllButTheirLastByte) {
    // The last byte of a field is kept for its NUL: 36 bytes give 35 characters and 72 give 71.
    // The date follows the subject directly at 144, so reading past the field would show in the
    // subject.
    Bytes bytes = message("");
    put(bytes, 36, std::string(36, 'N'));
    put(bytes, 72, std::string(72, 'S'));
    const auto m = fido::decodeStoredMessage(bytes);
    ASSERT_TRUE(m);
    EXPECT_EQ(m->toName, std::string(35, 'N'));
    EXPECT_EQ(m->subject, std::string(71, 'S'));
    EXPECT_EQ(m->text, "");
}

TEST(DecodeStoredMessage, ShortFilesAreNoMessages) {
    // 189 is one byte short of a header; 190 bytes with no text already make a message, as the
    // last check shows.
    for (std::size_t size : {0, 1, 100, 189}) {
        Bytes bytes = message("");
        bytes.resize(size);
        EXPECT_FALSE(fido::decodeStoredMessage(bytes)) << size;
    }
    EXPECT_TRUE(fido::decodeStoredMessage(message("")));
}

TEST(DecodeStoredMessage, Kludges) {
    // 80 blanks push the addresses and the point beyond byte 69 of their lines.
    const std::string padding(80, ' ');
    const struct {
        const char* what;
        std::string text;
        // One address shows both kludges: {2, 101, 202} means that no INTL was used, and the
        // fourth number is the TOPT point, held at 65535 when it is larger.
        NodeAddress destination;  // with own zone 2
    } cases[] = {
        {"a kludge line longer than 69 bytes",
         "\x01INTL " + padding + "1:101/202 2:240/5" + padding + "\r\n\x01TOPT " + padding +
             "7\r\n",
         {1, 101, 202, 7}},
        {"LF-only lines", "\x01INTL 3:1/2 2:240/5\n\x01TOPT 1\n", {3, 1, 2, 1}},
        {"an INTL without a whole address", "\x01INTL 1:101 2:240/5\r\n", {2, 101, 202, 0}},
        {"an INTL of garbage", "\x01INTL \x01\x02zz\r\n", {2, 101, 202, 0}},
        {"an empty INTL", "\x01INTL \r\n", {2, 101, 202, 0}},
        {"kludges that do not start their line",
         "x\x01INTL 1:2/3 2:240/5\r\n \x01TOPT 4\r\n",
         {2, 101, 202, 0}},
        {"a point past 65535", "\x01TOPT 99999\r\n", {2, 101, 202, 65535}},
        {"a point that is no number", "\x01TOPT abc\r\n", {2, 101, 202, 0}},
        {"a kludge name without its blank", "\x01TOPT\r\n\x01INTL\r\n", {2, 101, 202, 0}},
    };
    for (const auto& c : cases) {
        const auto m = fido::decodeStoredMessage(message(c.text));
        ASSERT_TRUE(m) << c.what;
        EXPECT_EQ(fido::destinationAddress(*m, 2), c.destination) << c.what;
    }
}

TEST(DecodeStoredMessage, ReadsBackWhatTheEncoderWrites) {
    // The attributes are not set, so the 0x0983 read back is the default of RequestMessage.
    fido::RequestMessage written;
    written.fromName = "Point Operator";
    written.toName = "Ann Sample";
    written.subject = "NODELIST !SECRET FILES !SECRET";
    written.own = {2, 240, 5, 3};
    written.target = {1, 101, 202, 4};
    written.written = platform::ClockTime{1991, 3, 5, 9, 5, 7, 15};
    written.thanksText = "Thanks!\r\n";
    const auto m = fido::decodeStoredMessage(fido::encodeRequestMessage(written));
    ASSERT_TRUE(m);
    EXPECT_EQ(m->toName, "Ann Sample");
    EXPECT_EQ(m->subject, "NODELIST !SECRET FILES !SECRET");
    EXPECT_EQ(m->attributes, 0x0983);
    EXPECT_EQ(m->intlOrigin, (NodeAddress{2, 240, 5, 0}));
    EXPECT_EQ(m->fromPoint, 3);
    EXPECT_EQ(fido::destinationAddress(*m, 2), (NodeAddress{1, 101, 202, 4}));
}

}  // namespace
