// The user list in the whole target entry, Request > Get From, with both
// real layouts of the list.
#include <gtest/gtest.h>

#include <string>

#include "request/request_buffer.h"
#include "request/target_entry.h"
#include "ui/keys.h"
#include "userlist/userlist_index.h"
#include "userlist_fixture.h"

namespace userlist_test {
namespace {

// The tests script their keys before running enterRequestTarget, since input that wants more keys
// than were scripted throws ui::KeysExhausted. The index in run.users has to be built before the
// entry starts, and the outcome is read from run.buffer.
class TargetEntryTest : public UserlistTest {
protected:
    void useList(const std::string& fixture) {
        writeFixtureList(fixture);
        index();
        ASSERT_FALSE(run.users.disabled);
    }
    void enterTarget() {
        request::RequestRoad r = road();
        request::enterRequestTarget(r);
    }
    const request::RequestBuffer& target() const { return run.buffer; }
};

TEST_F(TargetEntryTest, AnAddressAloneFindsTheNameToConfirmInBothLayouts) {
    struct Case {
        const char* fixture;
        const char* typed;
        const char* address;
    };
    for (const Case c : {Case{"fidouser60.lst", "2:240/5", "2:240/5"},
                         Case{"fidouser36.lst", "240/5", "2:240/5"}}) {
        SCOPED_TRACE(c.fixture);
        request::emptyRequestBuffer(run.buffer);
        useList(c.fixture);
        // useList gives both fixtures the time of kListStamp. Character 8 of the name is '6' for
        // fidouser60.lst and '3' for fidouser36.lst, so the lists now get 9:00:00 and 9:00:02, one
        // two-second DOS unit apart. Their stamps differ, and the build below reads the list
        // instead of loading a stored index.
        touchList(localSeconds(2024, 6, 1, 9, 0, c.fixture[8] == '6' ? 0 : 2));
        index();
        // The name found is offered in the name list, the line highlighted.
        screen.type(c.typed);
        screen.pushKey(ui::key::kCtrlEnter);
        // With no key left after Ctrl-Enter, the name list runs out of input, and the exception
        // leaves it on the screen to be examined.
        EXPECT_THROW(enterTarget(), ui::KeysExhausted);
        EXPECT_EQ(textAt(4, 11, 16), "Smith, John Paul");
        EXPECT_EQ(attrAt(4, 11), ui::kAttrBar);
        ui::resetWindows();

        request::emptyRequestBuffer(run.buffer);
        // In the second case 240/5 has no zone and takes the 2 from the own address 2:250/1 set by
        // the fixture.
        screen.type(c.typed);
        screen.pushKeys({ui::key::kCtrlEnter, ui::key::kEnter});
        enterTarget();
        EXPECT_EQ(target().targetSysop, "John Paul Smith");
        // The address as typed (completed) stays: the line confirmed the name.
        EXPECT_EQ(target().targetAddress, c.address);
    }
}

// A sysop with many lines: the line of the typed address is the one
// offered, and taking it keeps that address, not the one of the sysop's
// first line.
TEST_F(TargetEntryTest, ConfirmingTheNameKeepsTheTypedAddressAmongTheSysopsLines) {
    std::string list = line60("Aaron, Hank", "2:2432/1.0");
    const char* nodes[] = {"101", "102", "103", "110", "120", "150", "170",
                           "201", "202", "300", "301", "999"};
    for (const char* node : nodes) list += line60("Sample, Ann", std::string("2:2432/") + node + ".0");
    // Bob shares the surname and follows Ann's twelve lines, so a match by surname alone would
    // show a thirteenth line.
    list += line60("Sample, Bob", "2:2432/400.0") + line60("Zappa, Frank", "3:333/3.0");
    writeList(list);
    index();
    ASSERT_FALSE(run.users.disabled);
    // Completes the typed 201 to 2:2432/201, which matches the listed 2:2432/201.0.
    config().ownAddress = "2:2432/3.12";

    screen.type("201");
    screen.pushKey(ui::key::kCtrlEnter);
    EXPECT_THROW(enterTarget(), ui::KeysExhausted);
    // Twelve lines from row 4; the eighth, 2:2432/201, on row 11 under the bar.
    EXPECT_EQ(textAt(4, 11, 11), "Sample, Ann");
    EXPECT_NE(attrAt(4, 11), ui::kAttrBar);
    EXPECT_EQ(textAt(15, 11, 11), "Sample, Ann");
    EXPECT_EQ(ui::cellAt(16, 10).ch, 0xD4) << "the sysop's twelve lines only";
    EXPECT_NE(textAt(11, 11, 60).find("2:2432/201.0"), std::string::npos) << textAt(11, 11, 60);
    EXPECT_EQ(attrAt(11, 11), ui::kAttrBar);
    ui::resetWindows();

    request::emptyRequestBuffer(run.buffer);
    screen.type("201");
    screen.pushKeys({ui::key::kCtrlEnter, ui::key::kEnter});
    enterTarget();
    EXPECT_EQ(target().targetSysop, "Ann Sample");
    EXPECT_EQ(target().targetAddress, "2:2432/201");

    // Another of the sysop's lines chosen gives that line's address.
    request::emptyRequestBuffer(run.buffer);
    screen.type("201");
    // Up moves the bar from the eighth line to the seventh, node 170. Its address is taken as the
    // list writes it, with the .0, unlike the typed address kept above.
    screen.pushKeys({ui::key::kCtrlEnter, ui::key::kUp, ui::key::kEnter});
    enterTarget();
    EXPECT_EQ(target().targetSysop, "Ann Sample");
    EXPECT_EQ(target().targetAddress, "2:2432/170.0");
}

TEST_F(TargetEntryTest, AShortAddressIsCompletedBeforeTheScan) {
    useList("fidouser60.lst");
    // Replaces the fixture's 2:250/1, with which a typed 1 would become 2:250/1 instead of
    // 2:240/1.
    config().ownAddress = "2:240/5";
    screen.type("1");
    screen.pushKeys({ui::key::kCtrlEnter, ui::key::kEnter});
    enterTarget();
    EXPECT_EQ(target().targetSysop, "Hank Aaron");
    EXPECT_EQ(target().targetAddress, "2:240/1");
}

TEST_F(TargetEntryTest, ASingleWordIsACatchwordAndANameWithABlankIsTaken) {
    useList("fidouser60.lst");
    screen.type("2:240/5");
    screen.pushKey(ui::key::kTab);
    screen.type("miller");
    // The catchword matches in spite of its lower case, and Down passes over the first match. The
    // chosen line's address then replaces the typed 2:240/5.
    screen.pushKeys({ui::key::kCtrlEnter, ui::key::kDown, ui::key::kEnter});
    enterTarget();
    EXPECT_EQ(target().targetSysop, "Jack Miller");
    EXPECT_EQ(target().targetAddress, "2:240/11.0");

    request::emptyRequestBuffer(run.buffer);
    screen.type("2:240/99");
    screen.pushKey(ui::key::kTab);
    screen.type("Nobody Known");
    screen.pushKey(ui::key::kCtrlEnter);
    // A name list or an error box would need a further key and end in KeysExhausted, so a plain
    // return shows that the name was taken as typed.
    enterTarget();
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
    enterTarget();
    EXPECT_TRUE(screen.sawText("No such catchword found in list"));
    EXPECT_EQ(target().targetSysop, "Frank Zappa");
    EXPECT_EQ(target().targetAddress, "3:333/3.0");
}

TEST_F(TargetEntryTest, WithoutAUserListNothingIsLookedUp) {
    config().userlistPath = dir.file("missing");
    screen.pushKey(ui::key::kEnter);  // "Wrong path to FIDOUSER.LST specified!"
    // The missing directory sets run.users.disabled, so the single Ctrl-Enter below finishes the
    // entry with an empty name instead of opening a list.
    indexOnScreen();
    ASSERT_TRUE(run.users.disabled);
    screen.type("2:240/5");
    screen.pushKey(ui::key::kCtrlEnter);
    enterTarget();
    EXPECT_EQ(target().targetSysop, "");
    EXPECT_EQ(target().targetAddress, "2:240/5");
    EXPECT_FALSE(screen.drew("Scanning for name"));
}

}  // namespace
}  // namespace userlist_test
