// The generate dialog with a nodelist as the user list: the target's system
// and place on the dialog's free row, and the question before a request to a
// node that takes none, read from the headless screen's cells.
#include <gtest/gtest.h>

#include <filesystem>

#include "core_request_fixture.h"
#include "nodelist/nodelist_lists.h"
#include "request/generate_dialog.h"
#include "request/request_buffer.h"
#include "ui/keys.h"
#include "ui/palette.h"
#include "userlist/userlist_index.h"

namespace {

namespace fs = std::filesystem;
namespace key = ui::key;
using request::DialogOutcome;

class NodelistCheckTest : public varo_test::RequestTest {
protected:
    void SetUp() override {
        RequestTest::SetUp();
        config().ownAddress = "2:240/5";
        dir.write("NODELIST.358", nodelist_test::kList358);
        config().userlistPath = dir.file("NODELIST.358");
        userlist::buildUserlistIndex(run.settings, run.users);
        ASSERT_TRUE(run.users.nodelist.has_value());
        request::appendRequestEntry(run.buffer, {"FILES", ""}, 0);
        request::appendRequestEntry(run.buffer, {"NEWS", ""}, 0);
    }
    void target(const std::string& address, const std::string& sysop) {
        run.buffer.targetAddress = address;
        run.buffer.targetSysop = sysop;
    }
    DialogOutcome dialog() {
        request::RequestRoad r = road();
        return request::generateRequestDialog(r, request::DialogEntry::Other);
    }
    bool dialogWaits() {
        return runsOutOfKeys([this] { dialog(); });
    }
    std::size_t messages() const {
        return static_cast<std::size_t>(std::distance(fs::directory_iterator(netmail), {}));
    }
    // The dialog's inside: rows 7-15, columns 15-63.
    static std::string inside(int row, int col, int length) {
        return textAt(7 + row, 15 + col, length);
    }
    static uint8_t insideAttr(int row, int col) { return attrAt(7 + row, 15 + col); }
};

TEST_F(NodelistCheckTest, TheTargetsSystemAndPlaceStandOnTheFreeRow) {
    target("2:240/5", "John Paul Smith");
    EXPECT_TRUE(dialogWaits());
    EXPECT_EQ(inside(7, 0, 30), " System/Place:  Five BBS, Kiel");
    EXPECT_EQ(insideAttr(7, 1), ui::kAttrNormal);
    EXPECT_EQ(insideAttr(7, 16), ui::kAttrValue);
    EXPECT_EQ(insideAttr(7, 29), ui::kAttrValue);
    EXPECT_EQ(inside(8, 1, 28), "Edit / review files - [y,N] ");
}

TEST_F(NodelistCheckTest, ANodeThatTakesRequestsIsNotAskedFor) {
    target("2:240/5", "John Paul Smith");
    keys.recordScreens(true);
    keys.pushKeys({'n', key::kEnter, key::kEnter});  // and "Requestbuffer cleared!"
    EXPECT_EQ(dialog(), DialogOutcome::Generated);
    EXPECT_EQ(messages(), 1u);
    EXPECT_TRUE(keys.sawText("Generate request msg"));
    EXPECT_FALSE(keys.sawText("request anyway"));
}

// The question box, centred on row 16: its text on row 17.
TEST_F(NodelistCheckTest, ANodeWithoutTheFlagIsRequestedFromOnlyOnYes) {
    struct Case {
        std::string address;
        std::string question;
        int col;           // where the box's text begins
        std::string row7;  // the dialog's free row
    };
    const Case cases[] = {
        {"2:240/17", "2:240/17 lists no file-request flag - request anyway? [y,N] ", 9,
         " System/Place:  The Seventeen, Luebeck"},
        {"2:240/17.3", "2:240/17 lists no file-request flag - request anyway? [y,N] ", 9,
         " System/Place:  The Seventeen, Luebeck"},
        {"2:240/20", "2:240/20 is down in the nodelist - request anyway? [y,N] ", 11,
         " System/Place:  Down BBS, Kiel"},
        {"2:240/19", "2:240/19 is on hold in the nodelist - request anyway? [y,N] ", 9,
         " System/Place:  Held BBS, Bremen"},
        {"2:240/99", "2:240/99 is not in the nodelist - request anyway? [y,N] ", 11, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.address);
        target(c.address, "Some Sysop");
        keys.pushKey('n');  // no review
        EXPECT_TRUE(dialogWaits());
        EXPECT_EQ(textAt(17, c.col, static_cast<int>(c.question.size())), c.question);
        EXPECT_EQ(attrAt(17, c.col), ui::kAttrQuestionBox);
        EXPECT_EQ(inside(7, 0, 49), c.row7 + std::string(49 - c.row7.size(), ' '));
        ui::resetWindows();

        // No, Esc or Enter: nothing is written and the buffer stays.
        for (const ui::Key answer : {ui::Key('n'), key::kEsc, key::kEnter}) {
            keys.pushKeys({'n', answer});
            EXPECT_EQ(dialog(), DialogOutcome::Declined);
            EXPECT_EQ(messages(), 0u);
            EXPECT_EQ(run.buffer.count(), 2);
            EXPECT_EQ(run.buffer.targetAddress, c.address);
        }
    }
    // Yes goes on to the request's own question.
    target("2:240/17", "Miller");
    keys.pushKeys({'n', 'y', key::kEnter, key::kEnter});
    EXPECT_EQ(dialog(), DialogOutcome::Generated);
    EXPECT_EQ(messages(), 1u);
}

}  // namespace
