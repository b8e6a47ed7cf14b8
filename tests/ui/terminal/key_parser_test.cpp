/*
 * Feeds byte strings to a KeyParser and compares what comes out with the keys, mouse actions or
 * refusals expected. Bytes go in through feed(), finished events come out through hasEvent() and
 * take(), and onTimeout() stands for the silence that settles an unfinished sequence. A table
 * covers complete sequences; the tests after it cover held bytes, overlong and malformed
 * sequences, clear() and random input. A recurring rule is that splitting the bytes over several
 * reads must not change the events.
 */
#include "ui/terminal/key_parser.h"

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

namespace ui {
namespace {

using Kind = InputEvent::Kind;

InputEvent keyEvent(Key k) { return InputEvent{Kind::Key, k}; }
InputEvent mouseEvent(Key k, int row, int col) { return InputEvent{Kind::Mouse, k, row, col}; }
InputEvent refused() { return InputEvent{Kind::Refused}; }

// Empties the event queue only. Bytes held for an unfinished sequence stay in the parser, so
// holding() still tells something after a drain.
std::vector<InputEvent> drain(KeyParser& parser) {
    std::vector<InputEvent> events;
    while (parser.hasEvent()) events.push_back(parser.take());
    return events;
}

// Sends no timeout, so a sequence left unfinished at the end of the bytes gives no event here.
std::vector<InputEvent> parse(std::string_view bytes) {
    KeyParser parser;
    parser.feed(bytes);
    return drain(parser);
}

struct Case {
    const char* name;
    std::string bytes;
    std::vector<InputEvent> events;
};

class KeyParserTable : public testing::TestWithParam<Case> {};

TEST_P(KeyParserTable, ParsesAtOnceAndByteByByte) {
    const Case& c = GetParam();
    EXPECT_EQ(parse(c.bytes), c.events) << "whole";
    KeyParser parser;
    // The view points at the loop variable, which the next byte replaces, so the parser has to
    // copy what it holds.
    for (char b : c.bytes) parser.feed(std::string_view(&b, 1));
    EXPECT_EQ(drain(parser), c.events) << "byte by byte";
    EXPECT_FALSE(parser.holding());
}

// SGR mouse reports count from 1, column first, while events count from 0, row first: 0;10;5
// becomes row 4, column 9, and column 0 in 0;0;4 is dropped. X10 reports add 32 to the button and
// 33 to the zero-based position: the bytes 34, 42 and 37 mean button 2 at column 9, row 4. The
// euro literal is split before the a, which the hex escape would otherwise take as one more digit.
const Case kCases[] = {
    {"Letters", "aZ ~", {keyEvent('a'), keyEvent('Z'), keyEvent(' '), keyEvent('~')}},
    {"EnterAndCtrlEnter", "\r\n", {keyEvent(key::kEnter), keyEvent(key::kCtrlEnter)}},
    {"TabAndShiftTab", "\t\x1b[Z", {keyEvent(key::kTab), keyEvent(key::kShiftTab)}},
    {"Backspaces", "\x7f\x08", {keyEvent(key::kBackspace), keyEvent(key::kBackspace)}},
    {"ControlByte", "\x19", {keyEvent(0x19)}},
    {"CsiArrows",
     "\x1b[A\x1b[B\x1b[C\x1b[D",
     {keyEvent(key::kUp), keyEvent(key::kDown), keyEvent(key::kRight), keyEvent(key::kLeft)}},
    {"Ss3Arrows",
     "\x1bOA\x1bOB\x1bOC\x1bOD",
     {keyEvent(key::kUp), keyEvent(key::kDown), keyEvent(key::kRight), keyEvent(key::kLeft)}},
    {"ModifiedArrowsArePlain",
     "\x1b[1;5A\x1b[1;2D\x1bO5C",
     {keyEvent(key::kUp), keyEvent(key::kLeft), keyEvent(key::kRight)}},
    {"HomeEndForms",
     "\x1b[H\x1b[F\x1bOH\x1bOF\x1b[1~\x1b[4~\x1b[7~\x1b[8~",
     {keyEvent(key::kHome), keyEvent(key::kEnd), keyEvent(key::kHome), keyEvent(key::kEnd),
      keyEvent(key::kHome), keyEvent(key::kEnd), keyEvent(key::kHome), keyEvent(key::kEnd)}},
    {"EditingKeys",
     "\x1b[2~\x1b[3~\x1b[5~\x1b[6~\x1b[3;5~",
     {keyEvent(key::kIns), keyEvent(key::kDel), keyEvent(key::kPgUp), keyEvent(key::kPgDn),
      keyEvent(key::kDel)}},
    {"FunctionKeysSs3",
     "\x1bOP\x1bOQ\x1bOR\x1bOS",
     {keyEvent(key::kF1), keyEvent(key::kF2), keyEvent(key::kF3), keyEvent(key::kF4)}},
    {"FunctionKeysTilde",
     "\x1b[11~\x1b[12~\x1b[13~\x1b[14~\x1b[15~",
     {keyEvent(key::kF1), keyEvent(key::kF2), keyEvent(key::kF3), keyEvent(key::kF4),
      keyEvent(key::kF5)}},
    {"FunctionKeysSixToTen",
     "\x1b[17~\x1b[18~\x1b[19~\x1b[20~\x1b[21~",
     {keyEvent(key::kF6), keyEvent(key::kF7), keyEvent(key::kF8), keyEvent(key::kF9),
      keyEvent(key::kF10)}},
    {"LinuxConsoleFunctionKeys",
     "\x1b[[A\x1b[[C\x1b[[E",
     {keyEvent(key::kF1), keyEvent(key::kF3), keyEvent(key::kF5)}},
    {"ModifiedFunctionKey", "\x1b[1;2P", {keyEvent(key::kF1)}},
    {"KeypadEnter", "\x1bOM", {keyEvent(key::kEnter)}},
    {"AltChordsAreKeysOfTheirOwn",
     "\x1bs\x1bS\x1b \x1b~q",
     {keyEvent(key::alt('s')), keyEvent(key::alt('S')), keyEvent(key::alt(' ')),
      keyEvent(key::alt('~')), keyEvent('q')}},
    {"EscBeforeAControlKeyOrASequence",
     "\x1b\r\x1b\x1b[A\x1b\xc3\xa9",
     {keyEvent(key::kEsc), keyEvent(key::kEnter), keyEvent(key::kEsc), keyEvent(key::kUp),
      keyEvent(key::kEsc), keyEvent(0x82)}},
    {"UnknownSequencesDropped",
     "\x1b[23~\x1b[E\x1b[?1;2c\x1b[12;40R\x1b[1 q\x1bOx!",
     {keyEvent('!')}},
    {"BrokenSequenceKeepsNextKey",
     "\x1b[1\r\x1b[\x1b[B",
     {keyEvent(key::kEnter), keyEvent(key::kDown)}},
    {"Utf8ToCp437",
     "\xc3\xa9\xe2\x95\x94\xc2\xbd",
     {keyEvent(0x82), keyEvent(0xC9), keyEvent(0xAB)}},
    {"Utf8LackingInCp437Refused",
     "\xe2\x82\xac"
     "a",
     {refused(), keyEvent('a')}},
    {"Utf8ControlPicturesRefused", "\xe2\x86\x90\xe2\x99\xaa", {refused(), refused()}},
    {"MalformedUtf8Refused",
     "\xff\xc3(\xe0\x80\x80",
     {refused(), refused(), keyEvent('('), refused()}},
    {"SgrMouse",
     "\x1b[<0;10;5M\x1b[<0;10;5m\x1b[<2;1;1M",
     {mouseEvent(key::kMouseLeft, 4, 9), mouseEvent(key::kMouseRight, 0, 0)}},
    {"SgrWheelAndModifiers",
     "\x1b[<64;3;4M\x1b[<65;3;4M\x1b[<16;7;8M",
     {mouseEvent(key::kWheelUp, 3, 2), mouseEvent(key::kWheelDown, 3, 2),
      mouseEvent(key::kMouseLeft, 7, 6)}},
    {"SgrMotionAndMiddleDropped", "\x1b[<32;3;4M\x1b[<1;3;4M\x1b[<0;0;4M", {}},
    {"X10Mouse",
     "\x1b[M !!\x1b[M#!!\x1b[M\"*%\x1b[M`+,",
     {mouseEvent(key::kMouseLeft, 0, 0), mouseEvent(key::kMouseRight, 4, 9),
      mouseEvent(key::kWheelUp, 11, 10)}},
};

// The name of the Case becomes part of the test name, so GoogleTest needs it to be unique and free
// of spaces and punctuation.
INSTANTIATE_TEST_SUITE_P(Sequences, KeyParserTable, testing::ValuesIn(kCases),
                         [](const testing::TestParamInfo<Case>& info) { return info.param.name; });

// An Esc byte may be the Esc key or the start of a sequence. Only silence tells them apart, so it
// is held without an event until onTimeout().
TEST(KeyParser, LoneEscWaitsForSilence) {
    KeyParser parser;
    parser.feed("\x1b");
    EXPECT_FALSE(parser.hasEvent());
    EXPECT_TRUE(parser.holding());
    parser.onTimeout();
    EXPECT_EQ(drain(parser), std::vector<InputEvent>{keyEvent(key::kEsc)});
    EXPECT_FALSE(parser.holding());
}

TEST(KeyParser, TimeoutCompletesWhatIsHeld) {
    struct TimeoutCase {
        std::string bytes;
        std::vector<InputEvent> events;
    };
    // Esc and one character is also what an Alt chord sends, so a bare [ or O becomes that chord.
    // Once parameters or mouse bytes have followed, no key fits and the bytes vanish, while a cut
    // UTF-8 character counts as one refusal.
    const TimeoutCase cases[] = {
        {"\x1b[", {keyEvent(key::alt('['))}},
        {"\x1bO", {keyEvent(key::alt('O'))}},
        {"\x1b[1;5", {}},
        {"\x1b[M !", {}},
        {"\xe2\x95", {refused()}},
        {"x\x1b", {keyEvent('x'), keyEvent(key::kEsc)}},
    };
    for (const TimeoutCase& c : cases) {
        KeyParser parser;
        parser.feed(c.bytes);
        parser.onTimeout();
        EXPECT_EQ(drain(parser), c.events) << testing::PrintToString(c.bytes);
        EXPECT_FALSE(parser.holding());
    }
}

TEST(KeyParser, TimeoutWithNothingHeldDoesNothing) {
    KeyParser parser;
    parser.feed("a");
    parser.onTimeout();
    EXPECT_EQ(drain(parser), std::vector<InputEvent>{keyEvent('a')});
}

TEST(KeyParser, OverlongSequenceIsDropped) {
    KeyParser parser;
    parser.feed("\x1b[" + std::string(100, '1'));
    // This byte would complete an Up arrow if the hundred digits were still taken as its
    // parameter.
    parser.feed("A");
    parser.onTimeout();
    for (const InputEvent& e : drain(parser)) EXPECT_NE(e.key, key::kUp);
    EXPECT_FALSE(parser.holding());
}

// A terminal reply longer than any key, split over two reads wherever the
// split falls, leaves nothing behind: not its tail as typed keys.
TEST(KeyParser, OverlongSequenceSplitOverReadsIsDroppedWhole) {
    const std::string reply = "\x1b[?" + std::string(40, '1') + ";" + std::string(20, '2') + "c";
    const std::string ss3 = "\x1bO" + std::string(40, '5') + "P";
    // Intermediates and then parameter bytes again: malformed, dropped alike.
    const std::string mixed = "\x1b[ " + std::string(40, '.') + ">.z";
    for (const std::string& sequence : {reply, ss3, mixed, "\x1b[" + std::string(600, '7') + "~"}) {
        // Both reads get at least one byte of the sequence, so the cut falls inside it: after
        // bytes 1 to 64 of the 65-byte reply.
        for (std::size_t split = 1; split < sequence.size(); ++split) {
            KeyParser parser;
            parser.feed(sequence.substr(0, split));
            // The x comes right after the final byte and must survive as a key, which shows that
            // the dropping stops exactly there, without a timeout.
            parser.feed(sequence.substr(split) + "x");
            EXPECT_EQ(drain(parser), std::vector<InputEvent>{keyEvent('x')})
                << sequence.size() << " bytes split at " << split;
            EXPECT_FALSE(parser.holding());
        }
        EXPECT_EQ(parse(sequence + "x"), std::vector<InputEvent>{keyEvent('x')}) << "in one read";
    }
}

// Where the reads cut the bytes never changes the keys, malformed
// sequences of any length included.
TEST(KeyParser, KeysAreTheSameHoweverTheReadsCutTheBytes) {
    // In these, parameter bytes come again after an intermediate byte such as # or a space, which
    // a valid sequence does not allow.
    const std::string cases[] = {
        "[\x1b[<17777777#" + std::string(25, '7') + "9uM\x1a",
        "\x1b[" + std::string(31, '1') + " 2A",
        "\x1b[ " + std::string(40, '.') + ">.z",
    };
    for (const std::string& bytes : cases) {
        // The single read is the reference, so the test demands agreement between the ways of
        // reading, not particular keys.
        KeyParser whole;
        whole.feed(bytes);
        whole.onTimeout();
        const std::vector<InputEvent> expected = drain(whole);
        // Splits at 0 and at the full size make one read empty, which must change nothing.
        for (std::size_t split = 0; split <= bytes.size(); ++split) {
            KeyParser parts;
            parts.feed(bytes.substr(0, split));
            parts.feed(bytes.substr(split));
            parts.onTimeout();
            EXPECT_EQ(drain(parts), expected) << bytes.size() << " bytes split at " << split;
        }
    }
}

TEST(KeyParser, SilenceEndsTheDroppingOfAnOverlongSequence) {
    KeyParser parser;
    parser.feed("\x1b[" + std::string(40, '1'));
    EXPECT_TRUE(parser.holding()) << "the silence is waited for";
    parser.onTimeout();
    // After the silence, digits are typed text again and no longer belong to the dropped sequence.
    parser.feed("12");
    EXPECT_EQ(drain(parser), (std::vector<InputEvent>{keyEvent('1'), keyEvent('2')}));
}

TEST(KeyParser, ClearForgetsHeldBytesAndEvents) {
    KeyParser parser;
    // Leaves two finished events and two held bytes, so clear() has both kinds to forget.
    parser.feed("ab\x1b[");
    parser.clear();
    EXPECT_FALSE(parser.hasEvent());
    EXPECT_FALSE(parser.holding());
    // With the old bytes still held, this would complete an Up arrow.
    parser.feed("A");
    EXPECT_EQ(drain(parser), std::vector<InputEvent>{keyEvent('A')});
}

// Random bytes, biased towards the bytes that start and shape sequences,
// must give only well-formed events and never hold more than a sequence.
TEST(KeyParser, RandomBytesGiveWellFormedEvents) {
    // The fixed seed gives the same bytes on each run, so a failure can be repeated.
    std::mt19937 random(437);
    const std::string shaped = "\x1b[O<M;~0123456789ABCDHFPZm\xc3\xe2\x95\x80";
    for (int round = 0; round < 2000; ++round) {
        KeyParser parser;
        const int length = static_cast<int>(random() % 64);
        for (int i = 0; i < length; ++i) {
            // About half the bytes come from the shaped list, so that sequences get going, and the
            // rest from all 256 values.
            const char b =
                random() % 2 ? shaped[random() % shaped.size()] : static_cast<char>(random() % 256);
            parser.feed(std::string_view(&b, 1));
            if (random() % 16 == 0) parser.onTimeout();
        }
        parser.onTimeout();
        EXPECT_FALSE(parser.holding());
        for (const InputEvent& e : drain(parser)) {
            switch (e.kind) {
                case Kind::Key:
                    // Accepts a single byte value, an extended key or an Alt chord. The range
                    // checks rely on the numeric order of the key constants.
                    EXPECT_TRUE((e.key >= 0 && e.key <= 255) ||
                                (e.key >= key::kShiftTab && e.key <= key::kDel) ||
                                (e.key >= key::alt(' ') && e.key <= key::alt('~')))
                        << e.key;
                    break;
                case Kind::Mouse:
                    // A report with row or column 0 would give -1 once converted to zero-based
                    // positions, so it must not become an event.
                    EXPECT_GE(e.row, 0);
                    EXPECT_GE(e.col, 0);
                    EXPECT_TRUE(e.key >= key::kMouseLeft && e.key <= key::kWheelDown);
                    break;
                case Kind::Refused:
                    break;
            }
        }
    }
}

}  // namespace
}  // namespace ui
