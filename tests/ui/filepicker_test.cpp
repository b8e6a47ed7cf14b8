#include "ui/filepicker.h"

#include <gtest/gtest.h>

#include "headless_fixture.h"
#include "platform/directory.h"
#include "platform/env.h"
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

TEST_F(FilePickerTest, TheHelpLineOffersATypedPath) {
    EXPECT_THROW(ui::runFilePicker(picker), ui::KeysExhausted);
    EXPECT_EQ(textAt(23, 0, 54), "ENTER-Select   DEL-Delete    ESC-Exit    /-Type a path");
    EXPECT_EQ(attrAt(23, 41), 0x0E);
    EXPECT_EQ(attrAt(23, 43), 0x07);
}

TEST_F(FilePickerTest, ATypedDirectoryIsEnteredAndATypedFileReturned) {
    // The field opens holding the '/' that opened it.
    keys.pushKey('/');
    keys.type(dir.path().substr(1) + "/sub");
    keys.pushKeys({kEnter, kDown, kEnter});
    EXPECT_EQ(ui::runFilePicker(picker), dir.file("sub/inner.lst"));

    keys.pushKey('/');
    keys.type(dir.path().substr(1) + "/sub/../a.txt");  // not even of the mask
    keys.pushKey(kEnter);
    EXPECT_EQ(ui::runFilePicker(picker), dir.file("a.txt"));
}

TEST_F(FilePickerTest, TheTypedPathsField) {
    keys.recordScreens(true);
    keys.pushKey('/');
    EXPECT_THROW(ui::runFilePicker(picker), ui::KeysExhausted);
    EXPECT_EQ(textAt(9, 3, 7), " Path: ");
    EXPECT_EQ(textAt(9, 10, 2), "/ ");
    EXPECT_EQ(attrAt(9, 10), 0x21);  // the field being edited
    EXPECT_EQ(ui::cellAt(8, 2).ch, 0xD5);
    EXPECT_NE(ui::rowText(8).find("[ Path ]"), std::string::npos);
}

TEST_F(FilePickerTest, ARelativeOrHomePathStartsWhereItSays) {
    // Relative to the directory shown: Backspace takes the '/' away.
    keys.pushKeys({'/', kBackspace});
    keys.type("zdir/../sub/inner.lst");
    keys.pushKey(kEnter);
    EXPECT_EQ(ui::runFilePicker(picker), dir.file("sub/inner.lst"));

    const std::optional<std::string> home = platform::getEnv("HOME");
    setenv("HOME", dir.path().c_str(), 1);
    keys.pushKeys({'/', kBackspace});
    keys.type("~/sub");
    keys.pushKeys({kEnter, kDown, kEnter});
    std::optional<std::string> picked = ui::runFilePicker(picker);
    if (home) setenv("HOME", home->c_str(), 1);
    EXPECT_EQ(picked, dir.file("sub/inner.lst"));
}

TEST_F(FilePickerTest, ABadPathIsShownAndTheListStays) {
    keys.recordScreens(true);
    keys.pushKey('/');
    keys.type("nowhere/at/all");
    keys.pushKeys({kEnter, kSpace});  // the error box, closed by a key
    keys.pushKeys({'/', kEsc});       // a field given up changes nothing
    keys.pushKey(kEsc);
    EXPECT_EQ(ui::runFilePicker(picker), std::nullopt);
    EXPECT_TRUE(keys.sawText("Path not found:"));
    EXPECT_TRUE(keys.sawText("/nowhere/at/all"));
    EXPECT_EQ(platform::beepCount(), 1);
    EXPECT_EQ(keys.pendingKeys(), 0u);
}

TEST_F(FilePickerTest, Utf8NamesAreShownAsTheyAre) {
    // "Grüße.lst" and "Ж.lst" as Linux spells them: the first shows its
    // umlauts in CP437, the second a mark for the letter CP437 lacks.
    const std::string gruesse =
        "Gr\xC3\xBC\xC3\x9F"
        "e.lst";
    dir.write(gruesse, "x");
    dir.write("\xD0\x96.lst", "x");
    // Byte order: "C.LST", "Gr...", "b.lst", then the Cyrillic name.
    EXPECT_THROW(ui::runFilePicker(picker), ui::KeysExhausted);
    EXPECT_EQ(textAt(8, 38, 9),
              "Gr\x81\xE1"
              "e.lst");
    EXPECT_EQ(ui::cellAt(8, 40).ch, 0x81);
    EXPECT_EQ(textAt(10, 38, 9), "?.lst    ");

    keys.pushKeys({kEnd, kUp, kUp, kEnter});
    EXPECT_EQ(ui::runFilePicker(picker), dir.file(gruesse));
}

}  // namespace
