#include "ui/form.h"

#include <gtest/gtest.h>

#include "headless_fixture.h"
#include "platform/speaker.h"
#include "ui/keys.h"
#include "ui/window.h"

namespace {

using namespace ui::key;

// A framed window at screen rows 5-10, columns 10-60: inside (0,0) is the
// screen cell (6,11).
class FormTest : public varo_test::HeadlessTest {
protected:
    void SetUp() override {
        HeadlessTest::SetUp();
        ui::openWindow(5, 10, 10, 60, ui::WindowFrame{ui::FrameStyle::Single, 0x07, 0x07, false});
    }

    // Two fields: `first` at inside row 1, column 2, eight wide; `second`
    // at row 2, column 2, six wide.
    std::vector<ui::Field> twoFields() {
        return {ui::Field{1, 2, &first, 8, false, nullptr},
                ui::Field{2, 2, &second, 6, false, nullptr}};
    }

    std::string first = "alpha";
    std::string second = "beta";
};

TEST_F(FormTest, RefusedFieldKeepsTheOperatorInIt) {
    std::vector<ui::Field> fields = twoFields();
    int checks = 0;
    fields[0].validate = [&checks](std::string& text) {
        ++checks;
        return text.find('!') == std::string::npos;
    };
    // '!' is refused on Tab and on Ctrl-Enter: the next keys still edit the
    // first field; once it is removed, Tab reaches the second one.
    keys.type("!");
    keys.pushKeys({kTab, 'x', kCtrlEnter, kBackspace, kBackspace, kTab});
    keys.type("Z");
    keys.pushKey(kCtrlEnter);
    EXPECT_EQ(ui::runForm(fields), ui::FormEnd::Accepted);
    EXPECT_EQ(first, "alpha");
    EXPECT_EQ(second, "betaZ");
    EXPECT_EQ(checks, 3);
}

TEST_F(FormTest, ValidationMayRewriteTheText) {
    std::vector<ui::Field> fields = twoFields();
    fields[0].validate = [](std::string& text) {
        text = "[" + text + "]";
        return true;
    };
    keys.pushKey(kF10);
    EXPECT_EQ(ui::runForm(fields), ui::FormEnd::Accepted);
    EXPECT_EQ(first, "[alpha]");
    EXPECT_EQ(textAt(7, 13, 8), "[alpha] ");
}

TEST_F(FormTest, EscRestoresEveryField) {
    keys.type("123");
    keys.pushKey(kTab);
    keys.pushKeys({kHome, kDel, kDel});
    keys.pushKey(kEsc);
    EXPECT_EQ(ui::runForm(twoFields()), ui::FormEnd::Escaped);
    EXPECT_EQ(first, "alpha");
    EXPECT_EQ(second, "beta");
    EXPECT_EQ(textAt(7, 13, 8), "alpha   ");
    EXPECT_EQ(textAt(8, 13, 6), "beta  ");
    EXPECT_EQ(attrAt(7, 13), 0x03);
    EXPECT_FALSE(ui::cursorVisible());
}

TEST_F(FormTest, AcceptingAndMovingKeys) {
    struct Case {
        std::vector<ui::Key> keys;
        std::string first;
        std::string second;
    };
    // Enter moves on and accepts on the last field; Ctrl-J and F10 accept
    // anywhere; Up, Shift-Tab and Tab wrap around.
    const Case cases[] = {
        {{'1', kEnter, '2', kEnter}, "alpha1", "beta2"},
        {{'1', kCtrlEnter}, "alpha1", "beta"},
        {{'1', kF10}, "alpha1", "beta"},
        {{kUp, '2', kShiftTab, '1', kTab, '3', kF10}, "alpha1", "beta23"},
        {{kDown, kDown, '1', kCtrlEnter}, "alpha1", "beta"},
    };
    for (const Case& c : cases) {
        first = "alpha";
        second = "beta";
        for (ui::Key k : c.keys) keys.pushKey(k);
        EXPECT_EQ(ui::runForm(twoFields()), ui::FormEnd::Accepted);
        EXPECT_EQ(first, c.first);
        EXPECT_EQ(second, c.second);
        EXPECT_EQ(keys.pendingKeys(), 0u);
    }
}

TEST_F(FormTest, UpperCaseConversionIncludesCp437Letters) {
    std::string text;
    // a z ä ö ü ç é å æ ñ, then â (no capital in CP437) and a digit.
    keys.type(
        "az\x84\x94\x81\x87\x82\x86\x91\xA4\x83"
        "7");
    keys.pushKey(kEnter);
    EXPECT_EQ(ui::editField(ui::Field{0, 0, &text, 20, true, nullptr}), ui::FormEnd::Accepted);
    EXPECT_EQ(text,
              "AZ\x8E\x99\x9A\x80\x90\x8F\x92\xA5\x83"
              "7");

    std::string kept;
    keys.type("az\x84");
    keys.pushKey(kEnter);
    ui::editField(ui::Field{0, 0, &kept, 20, false, nullptr});
    EXPECT_EQ(kept, "az\x84");
}

TEST_F(FormTest, EditingKeys) {
    struct Case {
        std::string start;
        std::vector<ui::Key> keys;
        std::string result;
    };
    // The cursor starts after the text, in insert mode; the field is 6 wide.
    const Case cases[] = {
        {"hello", {'!'}, "hello!"},
        {"hello", {kHome, 'X'}, "Xhello"},
        {"hello", {kHome, kDel}, "ello"},
        {"hello", {kBackspace, kBackspace}, "hel"},
        {"hello", {kHome, kBackspace}, "hello"},
        {"hello", {kLeft, kLeft, 'X'}, "helXlo"},
        {"hello", {kHome, kRight, kIns, 'A', 'B'}, "hABlo"},
        {"hello", {kIns, kIns, kHome, 'X'}, "Xhello"},
        {"hello", {kHome, kEnd, 'X'}, "helloX"},
        {"hello!", {'?'}, "hello!"},                  // full: refused
        {"hello!", {kIns, '?'}, "hello?"},            // overwrite on the last cell
        {"hello!", {kRight, kRight, kDel}, "hello"},  // Right stops on the last cell
        {"", {kLeft, kDel, kBackspace, 'a'}, "a"},
        // In a full field End and Backspace delete the last character too.
        {"hello!", {kEnd, kBackspace}, "hello"},
        {"hello!", {kHome, kEnd, kBackspace, kBackspace}, "hell"},
        {"hello", {'!', kBackspace}, "hello"},
        {"hello!", {kLeft, kBackspace}, "hell!"},
    };
    for (const Case& c : cases) {
        std::string text = c.start;
        for (ui::Key k : c.keys) keys.pushKey(k);
        keys.pushKey(kEnter);
        ui::editField(ui::Field{0, 0, &text, 6, false, nullptr});
        EXPECT_EQ(text, c.result) << "from \"" << c.start << "\"";
    }
}

TEST_F(FormTest, FullFieldBeeps) {
    std::string text = "abc";
    keys.pushKeys({'d', kEnter});
    ui::editField(ui::Field{0, 0, &text, 3, false, nullptr});
    EXPECT_EQ(platform::beepCount(), 1);
    EXPECT_EQ(text, "abc");
}

TEST_F(FormTest, ActiveFieldColourAndCursorWhileEditing) {
    keys.pushKeys({kTab, kLeft});
    // The keys run out while the second field is being edited.
    EXPECT_THROW(ui::runForm(twoFields()), ui::KeysExhausted);
    EXPECT_EQ(textAt(7, 13, 8), "alpha   ");
    EXPECT_EQ(textAt(8, 13, 6), "beta  ");
    for (int col = 13; col < 21; ++col) EXPECT_EQ(attrAt(7, col), 0x03) << col;
    for (int col = 13; col < 19; ++col) EXPECT_EQ(attrAt(8, col), 0x21) << col;
    EXPECT_EQ(attrAt(8, 19), 0x07);  // just past the field
    EXPECT_TRUE(ui::cursorVisible());
    EXPECT_EQ(ui::cursorRow(), 8);
    EXPECT_EQ(ui::cursorCol(), 13 + 3);  // after "beta", one left
}

TEST_F(FormTest, LongerValueIsKeptUnlessEdited) {
    std::string text = "a name longer than the field";
    keys.pushKey(kCtrlEnter);
    ui::editField(ui::Field{0, 0, &text, 6, false, nullptr});
    EXPECT_EQ(text, "a name longer than the field");
    EXPECT_EQ(textAt(6, 11, 7), "a name ");
}

TEST_F(FormTest, ClickMovesToAFieldAfterItsCheck) {
    ASSERT_TRUE(ui::resetMouse());
    ui::setMouseMode(ui::MouseMode::PointAndShoot);
    std::vector<ui::Field> fields = twoFields();
    fields[0].validate = [](std::string& text) { return text.find('1') != std::string::npos; };
    keys.pushClick(8, 14);  // the second field's column 1: refused, still in the first
    keys.type("1");
    keys.pushClick(8, 14);
    keys.type("2");
    keys.pushClick(2, 2);  // outside every field: nothing
    keys.pushKey(kCtrlEnter);
    EXPECT_EQ(ui::runForm(fields), ui::FormEnd::Accepted);
    EXPECT_EQ(first, "alpha1");
    EXPECT_EQ(second, "b2eta");
}

}  // namespace
