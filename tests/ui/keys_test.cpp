/*
 * Drives the key-reading functions from a queue of prepared keys, which also carries resizes and
 * mouse events. The tests fix what each reader does with an event that is no key: a resize redraws
 * the screen and the wait goes on, and a mouse event is dropped, passed on or turned into a key
 * according to the mouse mode.
 */
#include "ui/keys.h"

#include <gtest/gtest.h>

#include "headless_fixture.h"

namespace {

using namespace ui::key;

class KeysTest : public varo_test::HeadlessTest {};

TEST_F(KeysTest, PeekLooksWithoutTaking) {
    EXPECT_FALSE(ui::peekKey().has_value());
    keys.pushKeys({'a', 'b'});
    EXPECT_EQ(ui::peekKey(), 'a');
    EXPECT_EQ(ui::peekKey(), 'a');
    EXPECT_EQ(ui::readKey(), 'a');
    EXPECT_EQ(ui::readKey(), 'b');
    // With the queue empty the two readers differ: readKey throws, while the timed one returns
    // kNone.
    EXPECT_THROW(ui::readKey(), ui::KeysExhausted);
    EXPECT_EQ(ui::readKeyTimeout(100), kNone);
}

TEST_F(KeysTest, FlushDropsAKeyAlreadyLookedAt) {
    keys.pushKeys({kEsc, 'x'});
    // The peek matters: it moves kEsc into the look-ahead, which the flush empties. 'x' was not
    // looked at and survives.
    ASSERT_EQ(ui::peekKey(), kEsc);
    ui::flushKeys();
    EXPECT_EQ(ui::readKey(), 'x');
}

TEST_F(KeysTest, MouseEventsFollowTheMouseMode) {
    auto events = [&] {
        keys.pushClick(4, 7);
        keys.pushKeys({kMouseRight, kWheelUp, kWheelDown, 'z'});
        std::vector<ui::Key> seen;
        // 'z' marks the end of the batch and is not recorded. Without it the loop would read on
        // until KeysExhausted.
        for (ui::Key k = ui::readKey(); k != 'z'; k = ui::readKey()) seen.push_back(k);
        return seen;
    };
    EXPECT_TRUE(events().empty());  // off: nothing but the key

    ui::setMouseMode(ui::MouseMode::Full);  // no driver reset yet: stays off
    EXPECT_EQ(ui::mouseMode(), ui::MouseMode::Off);

    ASSERT_TRUE(ui::resetMouse());
    ui::setMouseMode(ui::MouseMode::PointAndShoot);
    EXPECT_EQ(events(), std::vector<ui::Key>{kMouseLeft});
    EXPECT_EQ(ui::lastMouse().row, 4);
    EXPECT_EQ(ui::lastMouse().col, 7);

    ui::setMouseMode(ui::MouseMode::Full);
    // In Full mode the right button arrives as kEsc and the wheel as kUp and kDown.
    EXPECT_EQ(events(), (std::vector<ui::Key>{kMouseLeft, kEsc, kUp, kDown}));
}

// A backend that counts whole redraws: a resize must redraw every cell.
class ResizeTest : public KeysTest {
protected:
    // Cells drawn by the backend so far.
    int drawnCells() const { return counting.cells; }

    struct Counting : ui::HeadlessBackend {
        void draw(int, int, const ui::Cell*, int count) override { cells += count; }
        int cells = 0;
    };
    void SetUp() override {
        KeysTest::SetUp();
        // Replaces the fixture's backend, so these tests push their keys to `counting`, not
        // `keys`. The first paint is flushed before the counter is zeroed, which leaves just the
        // later redraws in it.
        ui::initScreen(counting);
        ui::present();
        counting.cells = 0;
    }
    Counting counting;
};

TEST_F(ResizeTest, AnyKeyWaitsRedrawOnAResizeAndGoOnWaiting) {
    counting.pushKeys({kResize, 'x', kResize, kResize, 'y'});
    EXPECT_EQ(ui::waitForKey(), 'x');
    EXPECT_EQ(drawnCells(), 25 * 80);
    EXPECT_EQ(ui::waitForKeyTimeout(5000), 'y');
    // One redraw from the first wait and two from this one: 3 * 2000 = 6000 cells.
    EXPECT_EQ(drawnCells(), 3 * 25 * 80);
    counting.pushKey(kResize);
    EXPECT_EQ(ui::waitForKeyTimeout(5000), kNone);
}

TEST_F(ResizeTest, LookAheadSeesAnEscTypedAfterAResize) {
    counting.pushKeys({kResize, kEsc});
    EXPECT_EQ(ui::peekKey(), kEsc);
    EXPECT_EQ(drawnCells(), 25 * 80);
    EXPECT_EQ(ui::readKey(), kEsc);
}

TEST_F(KeysTest, ADroppedMouseEventDoesNotEndATimedWait) {
    keys.pushKeys({kMouseLeft, kWheelUp, 'k'});  // the mouse is off: both dropped
    EXPECT_EQ(ui::readKeyTimeout(5000), 'k');
    ASSERT_TRUE(ui::resetMouse());
    ui::setMouseMode(ui::MouseMode::PointAndShoot);  // drops the wheel only
    keys.pushKeys({kWheelDown, 'm'});
    EXPECT_EQ(ui::waitForKeyTimeout(5000), 'm');
}

TEST_F(KeysTest, WithoutAReportedMouseTheModeStaysOff) {
    keys.setMouseReported(false);
    EXPECT_FALSE(ui::resetMouse());
    ui::setMouseMode(ui::MouseMode::PointAndShoot);
    EXPECT_EQ(ui::mouseMode(), ui::MouseMode::Off);
}

}  // namespace
