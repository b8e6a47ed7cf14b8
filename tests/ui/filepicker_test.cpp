#include "ui/filepicker.h"

#include <gtest/gtest.h>

#include "headless_fixture.h"
#include "platform/directory.h"
#include "platform/files.h"
#include "platform/speaker.h"
#include "ui/keys.h"

namespace {

using namespace ui::key;

// A directory with two lists, other files, two subdirectories and hidden
// names. With the mask "*.lst" the picker shows, from screen row 4 at
// column 38: "../", "sub/", "zdir/", "C.LST", "b.lst".
class FilePickerTest : public varo_test::HeadlessTest {
protected:
    void SetUp() override {
        HeadlessTest::SetUp();
        for (const char* name : {"b.lst", "C.LST", "a.txt", ".hidden.lst"}) dir.write(name, "x");
        platform::makeDirectory(dir.file("sub"));
        platform::makeDirectory(dir.file("zdir"));
        platform::makeDirectory(dir.file(".git"));
        dir.write("sub/inner.lst", "x");
        picker.mask = dir.file("*.lst");
    }

    std::vector<std::string> shown(int rows, int width) {
        std::vector<std::string> lines;
        for (int row = 4; row < 4 + rows; ++row) lines.push_back(textAt(row, 38, width));
        return lines;
    }

    varo_test::TempDir dir;
    ui::FilePicker picker;
};

TEST_F(FilePickerTest, ListsDirectoriesFirstThenMatchingFiles) {
    EXPECT_THROW(ui::runFilePicker(picker), ui::KeysExhausted);
    EXPECT_EQ(shown(6, 5),
              (std::vector<std::string>{"../  ", "sub/ ", "zdir/", "C.LST", "b.lst", "     "}));
    EXPECT_EQ(attrAt(4, 38), 0x71);
    EXPECT_EQ(attrAt(5, 38), 0x07);
    EXPECT_EQ(ui::cellAt(3, 37).ch, 0xD5);
    EXPECT_EQ(ui::cellAt(20, 37).ch, 0xD4);
    std::string title = "[ " + dir.path() + " ]";
    EXPECT_NE(ui::rowText(3).find(title), std::string::npos);
    EXPECT_EQ(ui::cellAt(21, 39).attr, 0x08);  // shadow
    EXPECT_EQ(textAt(23, 0, 37), "ENTER-Select   DEL-Delete    ESC-Exit");
    EXPECT_EQ(attrAt(23, 15), 0x0E);
}

TEST_F(FilePickerTest, EntersDirectoriesAndReturnsTheFullPath) {
    // Into sub, back up (the bar comes back on sub/), into sub again.
    keys.pushKeys({kDown, kEnter, kEnter, kEnter, kDown, kEnter});
    EXPECT_EQ(ui::runFilePicker(picker), dir.file("sub/inner.lst"));
    EXPECT_EQ(textAt(23, 0, 5), "     ");  // help line gone

    keys.pushKeys({kEnd, kEnter});
    EXPECT_EQ(ui::runFilePicker(picker), dir.file("b.lst"));
}

TEST_F(FilePickerTest, EscGivesNothing) {
    keys.pushKeys({kDown, kEnter, kEsc});
    EXPECT_EQ(ui::runFilePicker(picker), std::nullopt);
}

TEST_F(FilePickerTest, DelAsksBeforeDeletingAFile) {
    keys.pushKeys({kDown, kDel});  // on sub/: nothing asked
    keys.pushKeys({kEnd, kDel});
    EXPECT_THROW(ui::runFilePicker(picker), ui::KeysExhausted);
    EXPECT_NE(ui::rowText(9).find("Delete b.lst [y,N] "), std::string::npos);

    keys.pushKeys({kEnd, kDel, 'n'});
    keys.pushKeys({kDel, 'y'});
    EXPECT_THROW(ui::runFilePicker(picker), ui::KeysExhausted);
    EXPECT_FALSE(platform::fileExists(dir.file("b.lst")));
    EXPECT_TRUE(platform::fileExists(dir.file("C.LST")));
    // Listed again, the bar on the entry that took the deleted one's place.
    EXPECT_EQ(shown(5, 5), (std::vector<std::string>{"../  ", "sub/ ", "zdir/", "C.LST", "     "}));
    EXPECT_EQ(attrAt(7, 38), 0x71);
}

TEST_F(FilePickerTest, RelativeMaskStartsInTheCurrentDirectory) {
    std::string before = platform::currentDirectory();
    ASSERT_TRUE(platform::changeDirectory(dir.file("sub")));
    ui::FilePicker relative;
    relative.mask = "../*.lst";
    relative.helpLine = false;
    keys.pushKeys({kDown, kEnter, kDown, kEnter});
    std::optional<std::string> path = ui::runFilePicker(relative);
    platform::changeDirectory(before);
    EXPECT_EQ(path, dir.file("sub/inner.lst"));
}

TEST_F(FilePickerTest, WideNamesMoveTheWindowLeft) {
    std::string name(60, 'n');
    dir.write(name + ".lst", "x");
    EXPECT_THROW(ui::runFilePicker(picker), ui::KeysExhausted);
    EXPECT_EQ(ui::cellAt(3, 14).ch, 0xD5);  // 64 inside, frame on 14 and 79
    EXPECT_EQ(ui::cellAt(3, 79).ch, 0xB8);
    EXPECT_EQ(textAt(9, 15, 64), name + ".lst");
}

TEST_F(FilePickerTest, MissingDirectoryIsReported) {
    picker.mask = dir.file("gone/*.*");
    keys.pushKey(kEsc);  // closes the error box
    EXPECT_EQ(ui::runFilePicker(picker), std::nullopt);
    EXPECT_EQ(keys.pendingKeys(), 0u);
    EXPECT_EQ(platform::beepCount(), 1);
}

TEST_F(FilePickerTest, RootHasNoParentEntry) {
    picker.mask = "/*.no-such-extension";
    EXPECT_THROW(ui::runFilePicker(picker), ui::KeysExhausted);
    EXPECT_NE(textAt(4, 38, 3), "../");
}

}  // namespace
