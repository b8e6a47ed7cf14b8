// A filelist in UTF-8, as a Linux system writes it: shown in CP437 in the
// viewer, found by the search, and requested from; a name CP437 cannot hold
// is refused. A list in CP437 stays as it was read.
#include <gtest/gtest.h>

#include <string>

#include "core_request_fixture.h"
#include "filelist/chosen_list.h"
#include "filelist/viewer.h"
#include "request/request_buffer.h"
#include "ui/keys.h"

namespace {

using namespace ui::key;

// The demo's list of Köln, in UTF-8 bytes: É is C3 89, Ü C3 9C, ü C3 BC,
// ö C3 B6, К D0 9A (no CP437 letter), € E2 82 AC (none either).
const std::string kUtf8List =
    "Files at 2:240/33 K\xC3\xB6ln S\xC3\xBC"
    "d, in UTF-8\r\n"
    "\r\n"
    "CAF\xC3\x89.ZIP       12034  03-20-95  Gr\xC3\xBC\xC3\x9F"
    "e aus dem Caf\xC3\xA9\r\n"
    "\xC3\x9C"
    "BER.TXT        2210  03-21-95  \xC3\x9C"
    "ber diese Box\r\n"
    "\xD0\x9A\xD0\x9D\xD0\x98\xD0\x93\xD0\x90.ZIP      40511  03-22-95  a name CP437 cannot "
    "hold\r\n"
    "PLAIN.ZIP       9120  03-23-95  5 \xE2\x82\xAC per hour\r\n";

class Utf8ListTest : public varo_test::RequestTest {
protected:
    void viewList(const std::string& name, const std::string& bytes) {
        dir.write("LIST.TXT", bytes);
        run.chosen.listPath = dir.file("LIST.TXT");
        run.chosen.listName = name;
        keys.recordScreens(true);
        EXPECT_TRUE(runsOutOfKeys([this] {
            filelist::UnpackDirs unpacked;
            filelist::Browsing along = browsing();
            filelist::viewFilelist(along, unpacked);
        }));
    }
};

TEST_F(Utf8ListTest, TheListIsShownInCp437AndItsCaptionAsTheFileName) {
    viewList("K\xC3\x96LN.TXT", kUtf8List);
    EXPECT_EQ(textAt(1, 1, 36),
              "Files at 2:240/33 K\x94ln S\x81"
              "d, in UTF-8");
    EXPECT_EQ(textAt(3, 1, 50),
              "CAF\x90.ZIP       12034  03-20-95  Gr\x81\xE1"
              "e aus dem Caf\x82");
    EXPECT_EQ(textAt(4, 1, 12),
              "\x9A"
              "BER.TXT    ");
    EXPECT_EQ(textAt(5, 1, 14), "?????.ZIP     ");
    EXPECT_EQ(textAt(6, 33, 12), "5 ? per hour");
    EXPECT_EQ(textAt(21, 2, 22), "[ Filelist: K\x99LN.TXT ]");
}

TEST_F(Utf8ListTest, NamesCp437HoldsAreRequestedInItAndOthersRefused) {
    // F1, CAFÉ.ZIP, ÜBER.TXT, КНИГА.ZIP (the box), Esc twice.
    keys.pushKeys({kF1, kDown, kDown, kEnter, kEnter, kEnter, 'x', kEsc});
    viewList("LIST.TXT", kUtf8List);
    EXPECT_TRUE(keys.sawText("This name cannot be requested!"));
    EXPECT_TRUE(keys.sawText("The DOS code page lacks one of its characters"));
    ASSERT_EQ(run.buffer.count(), 2);
    EXPECT_EQ(run.buffer.entries[0].name, "CAF\x90.ZIP");
    EXPECT_EQ(run.buffer.entries[1].name,
              "\x9A"
              "BER.TXT");
    EXPECT_EQ(run.buffer.totalBytes, 12034 + 2210);
}

TEST_F(Utf8ListTest, TheSearchFindsTheTextAsShown) {
    // "über" typed is ÜBER (upper case, CP437): the line of ÜBER.TXT is first
    // after the top; its description has "Über" too.
    keys.pushKeys({kF2});
    keys.type(
        "\x81"
        "ber");
    keys.pushKeys({kEnter});
    viewList("LIST.TXT", kUtf8List);
    EXPECT_EQ(textAt(1, 1, 12),
              "\x9A"
              "BER.TXT    ");
    EXPECT_EQ(attrAt(1, 1), attrAt(1, 40));
    EXPECT_NE(attrAt(1, 1), attrAt(2, 1));
}

TEST_F(Utf8ListTest, ACp437ListStaysCp437) {
    // 0x9A 0x42 is no UTF-8: the bytes are the glyphs.
    viewList("LIST.TXT",
             "\x9A"
             "BER.TXT  10  \xC3\x89 is two CP437 glyphs here\r\n");
    EXPECT_EQ(textAt(1, 1, 16),
              "\x9A"
              "BER.TXT  10  \xC3\x89");
}

}  // namespace
