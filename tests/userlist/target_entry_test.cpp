// The user list in the whole target entry, Request > Get From, with both
// real layouts of the list.
#include <gtest/gtest.h>

#include <string>

#include "request/request_buffer.h"
#include "ui/keys.h"
#include "userlist/userlist_index.h"
#include "userlist_fixture.h"

namespace userlist_test {
namespace {

class TargetEntryTest : public UserlistTest {
protected:
    void SetUp() override {
        UserlistTest::SetUp();
        request::resetRequestBuffer();
    }
    void TearDown() override {
        request::resetRequestBuffer();
        UserlistTest::TearDown();
    }
    void useList(const std::string& fixture) {
        writeFixtureList(fixture);
        userlist::buildUserlistIndex();
        ASSERT_FALSE(userlist::lookupDisabled());
    }
    static const request::RequestBuffer& target() { return request::requestBuffer(); }
};

TEST_F(TargetEntryTest, AnAddressAloneFindsTheNameToConfirmInBothLayouts) {
    struct Case {
        const char* fixture;
        const char* typed;
        const char* address;
    };
    for (const Case c : {Case{"fidouser60.lst", "2:240/5", "2:240/5.0"},
                         Case{"fidouser36.lst", "240/5", "2:240/5"}}) {
        SCOPED_TRACE(c.fixture);
        request::resetRequestBuffer();
        useList(c.fixture);
        touchList(localSeconds(2024, 6, 1, 9, 0, c.fixture[8] == '6' ? 0 : 2));
        userlist::buildUserlistIndex();
        // The name found is offered in the name list, the line highlighted.
        screen.type(c.typed);
        screen.pushKey(ui::key::kCtrlEnter);
        EXPECT_THROW(request::enterRequestTarget(), ui::KeysExhausted);
        EXPECT_EQ(textAt(4, 11, 16), "Smith, John Paul");
        EXPECT_EQ(attrAt(4, 11), ui::kAttrBar);
        ui::resetWindows();

        request::resetRequestBuffer();
        screen.type(c.typed);
        screen.pushKeys({ui::key::kCtrlEnter, ui::key::kEnter});
        request::enterRequestTarget();
        EXPECT_EQ(target().targetSysop, "John Paul Smith");
        EXPECT_EQ(target().targetAddress, c.address);
    }
}

TEST_F(TargetEntryTest, AShortAddressIsCompletedBeforeTheScan) {
    useList("fidouser60.lst");
    settings::config().ownAddress = "2:240/5";
    screen.type("1");
    screen.pushKeys({ui::key::kCtrlEnter, ui::key::kEnter});
    request::enterRequestTarget();
    EXPECT_EQ(target().targetSysop, "Hank Aaron");
    EXPECT_EQ(target().targetAddress, "2:240/1.0");
}

TEST_F(TargetEntryTest, ASingleWordIsACatchwordAndANameWithABlankIsTaken) {
    useList("fidouser60.lst");
    screen.type("2:240/5");
    screen.pushKey(ui::key::kTab);
    screen.type("miller");
    screen.pushKeys({ui::key::kCtrlEnter, ui::key::kDown, ui::key::kEnter});
    request::enterRequestTarget();
    EXPECT_EQ(target().targetSysop, "Jack Miller");
    EXPECT_EQ(target().targetAddress, "2:240/11.0");

    request::resetRequestBuffer();
    screen.type("2:240/99");
    screen.pushKey(ui::key::kTab);
    screen.type("Nobody Known");
    screen.pushKey(ui::key::kCtrlEnter);
    request::enterRequestTarget();
    EXPECT_EQ(target().targetSysop, "Nobody Known");
    EXPECT_EQ(target().targetAddress, "2:240/99");
}

TEST_F(TargetEntryTest, ALookupThatFailsShowsTheFormAgain) {
    useList("fidouser60.lst");
    screen.type("2:240/5");
    screen.pushKey(ui::key::kTab);
    screen.type("Nobody");
    screen.pushKeys({ui::key::kCtrlEnter, ui::key::kEnter});  // the error box
    screen.pushKey(ui::key::kTab);
    screen.type("Zappa");
    screen.pushKeys({ui::key::kCtrlEnter, ui::key::kEnter});
    request::enterRequestTarget();
    EXPECT_TRUE(screen.sawText("No such catchword found in list"));
    EXPECT_EQ(target().targetSysop, "Frank Zappa");
    EXPECT_EQ(target().targetAddress, "3:333/3.0");
}

TEST_F(TargetEntryTest, WithoutAUserListNothingIsLookedUp) {
    settings::config().userlistPath = dir.file("missing");
    screen.pushKey(ui::key::kEnter);  // "Wrong path to FIDOUSER.LST specified!"
    userlist::buildUserlistIndex();
    ASSERT_TRUE(userlist::lookupDisabled());
    screen.type("2:240/5");
    screen.pushKey(ui::key::kCtrlEnter);
    request::enterRequestTarget();
    EXPECT_EQ(target().targetSysop, "");
    EXPECT_EQ(target().targetAddress, "2:240/5");
    EXPECT_FALSE(screen.drew("Scanning for name"));
}

}  // namespace
}  // namespace userlist_test
