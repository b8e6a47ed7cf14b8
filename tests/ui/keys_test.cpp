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
    EXPECT_THROW(ui::readKey(), ui::KeysExhausted);
    EXPECT_EQ(ui::readKeyTimeout(100), kNone);
}

TEST_F(KeysTest, FlushDropsAKeyAlreadyLookedAt) {
    keys.pushKeys({kEsc, 'x'});
    ASSERT_EQ(ui::peekKey(), kEsc);
    ui::flushKeys();
    EXPECT_EQ(ui::readKey(), 'x');
}

TEST_F(KeysTest, MouseEventsFollowTheMouseMode) {
    auto events = [&] {
        keys.pushClick(4, 7);
        keys.pushKeys({kMouseRight, kWheelUp, kWheelDown, 'z'});
        std::vector<ui::Key> seen;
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
    EXPECT_EQ(events(), (std::vector<ui::Key>{kMouseLeft, kEsc, kUp, kDown}));
}

TEST_F(KeysTest, WithoutAReportedMouseTheModeStaysOff) {
    keys.setMouseReported(false);
    EXPECT_FALSE(ui::resetMouse());
    ui::setMouseMode(ui::MouseMode::PointAndShoot);
    EXPECT_EQ(ui::mouseMode(), ui::MouseMode::Off);
}

}  // namespace
