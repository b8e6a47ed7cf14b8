/*
 * Checks the message, error and question boxes cell by cell on the headless screen. To see a box
 * while it is open, a test scripts no key: the wait throws KeysExhausted and the box stays drawn.
 * To see it close, a test supplies the key and checks that none is left over.
 */
#include "ui/boxes.h"

#include <gtest/gtest.h>

#include "headless_fixture.h"
#include "platform/speaker.h"
#include "ui/keys.h"
#include "ui/window.h"

namespace {

class BoxesTest : public varo_test::HeadlessTest {};

TEST_F(BoxesTest, ErrorBoxIsRedAtRowEightWithTitleAndBeep) {
    keys.pushKey('x');
    // This text lies where the box draws its top left corner, so finding it afterwards proves that
    // the covered cells were put back.
    ui::putText(8, 15, "under", 0x07);
    ui::errorBox("No VARO.SYS found!", "Let us do some SETUP...");
    EXPECT_EQ(platform::beepCount(), 1);
    EXPECT_EQ(textAt(8, 15, 5), "under");  // closed again
    EXPECT_EQ(keys.pendingKeys(), 0u);
}

TEST_F(BoxesTest, ErrorBoxCellsWhileOpen) {
    // No key scripted: the box waits, the backend gives up, the box is on screen.
    EXPECT_THROW(ui::errorBox("First line", "Second"), ui::KeysExhausted);
    EXPECT_EQ(ui::cellAt(8, 15).ch, 0xD5);
    EXPECT_EQ(ui::cellAt(8, 15).attr, 0x4F);
    EXPECT_EQ(textAt(9, 17, 10), "First line");
    EXPECT_EQ(textAt(10, 17, 6), "Second");
    EXPECT_EQ(ui::cellAt(9, 17).attr, 0x4F);
    EXPECT_NE(ui::rowText(8).find("[ ERROR ]"), std::string::npos);
    EXPECT_EQ(ui::cellAt(11, 15).ch, 0xD4);
}

TEST_F(BoxesTest, MessageBoxHasTwoTextRowsNoTitleNorBeep) {
    EXPECT_THROW(ui::messageBox("Requestbuffer cleared!", ""), ui::KeysExhausted);
    EXPECT_EQ(ui::rowText(8).find("ERROR"), std::string::npos);
    EXPECT_EQ(textAt(9, 17, 22), "Requestbuffer cleared!");
    // The width follows the longer text: 22 characters and a blank on each side make 24 between
    // the edges, columns 15 to 40.
    EXPECT_EQ(textAt(10, 15, 26), "\xB3" + std::string(24, ' ') + "\xB3");  // the empty second row
    EXPECT_EQ(ui::cellAt(10, 20).attr, 0x4F);
    EXPECT_EQ(ui::cellAt(11, 15).ch, 0xD4);
    EXPECT_EQ(platform::beepCount(), 0);
}

TEST_F(BoxesTest, AResizeIsNoKeyForABox) {
    keys.pushKeys({ui::key::kResize, 'x'});
    ui::messageBox("Invalid Adress!", "");
    EXPECT_EQ(keys.pendingKeys(), 0u);  // the box waited on for the real key
    // Several resizes in a row must not close the box either.
    keys.pushKeys({ui::key::kResize, ui::key::kResize, 'x'});
    ui::errorBox("No VARO.SYS found!", "Let us do some SETUP...");
    EXPECT_EQ(keys.pendingKeys(), 0u);
}

// Enter gives the default, Y and N count in both cases, and Esc means no even where the default is
// yes.
TEST_F(BoxesTest, QuestionAnswersForBothDefaults) {
    struct Case {
        bool defaultYes;
        ui::Key key;
        bool answer;
    };
    const Case cases[] = {
        {true, ui::key::kEnter, true},
        {false, ui::key::kEnter, false},
        {true, 'n', false},
        {false, 'Y', true},
        {true, ui::key::kEsc, false},
        {false, 'y', true},
        {true, 'N', false},
    };
    for (const Case& c : cases) {
        keys.pushKeys({'q', c.key});  // an unrelated key is ignored first
        ui::QuestionBox box{8, 27, ui::FrameStyle::DoubleTop, 0x70, false, 3};
        EXPECT_EQ(ui::questionBox("Save changes [Y,n] ", c.defaultYes, box), c.answer)
            << c.key << " default " << c.defaultYes;
    }
    // Each of the questions must have closed its own window.
    EXPECT_EQ(ui::activeWindow(), ui::kNoWindow);
}

}  // namespace
