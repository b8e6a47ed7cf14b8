/*
 * Checks the lookups that complete a sysop name or an address from a user list, both the bare
 * search functions and the versions with pick list and message boxes. A test writes a list, gives
 * it a fresh time stamp and indexes it, then searches it through the open file and the index held
 * in the run. Keys must be pushed before a lookup is called, because a wait with no key left
 * throws KeysExhausted; some tests use that to look at the screen in the middle of a lookup.
 * Limits on bytesRead check that a search stays within its part of the list.
 */
#include "userlist/name_lookup.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "platform/text.h"
#include "ui/keys.h"
#include "userlist_fixture.h"

namespace userlist_test {
namespace {

// Holds the two target fields as a dialog would: the lookups read from and write to sysop and
// address, so a test sets them before each call and checks them after it.
class NameLookupTest : public UserlistTest {
protected:
    // Each list a new stamp, so that each is indexed.
    void build(const std::string& list) {
        writeList(list);
        indexAnew();
    }
    void buildFixture(const std::string& fixture) {
        writeFixtureList(fixture);
        indexAnew();
    }
    // Stamps, indexes and checks the list already written, so it must run after the file is in
    // place. It returns void because a failing ASSERT leaves the function with a plain return.
    void indexAnew() {
        // Two seconds later with each list: the first is stamped 8:00:02, the second 8:00:04.
        touchList(localSeconds(2024, 5, 1, 8, 0, 0) + 2 * ++builds_);
        index();
        ASSERT_FALSE(run.users.disabled);
    }
    // Searches directly, without screen or keys, and so shows the raw lines and the number of
    // bytes read.
    userlist::NameMatches matches(std::string_view catchword) {
        return userlist::matchNames(run.users.file, run.users.index, catchword);
    }
    // The catchword goes in through sysop and the chosen name comes back in it. The result is
    // false when nothing matched, but true when Esc left the pick list or no name was given.
    bool byName() {
        return userlist::findSysopByName(run.users, config().ownAddress, sysop, address);
    }
    // Searches the other way, from an address to a name. False means not found or stopped by Esc,
    // and sysop is then left as it was.
    bool byAddress(const std::string& target) {
        return userlist::findSysopByAddress(run.users, config().ownAddress, target, sysop);
    }
    // Runs the name lookup until it waits for a key no test gave.
    void untilWaiting() { EXPECT_THROW(byName(), ui::KeysExhausted); }
    // Lines "Surname, G01" ... in the 60-character layout, sorted.
    static std::string numbered(const std::string& surname, int count) {
        std::string list;
        for (int i = 1; i <= count; ++i) {
            char given[16];
            // Two digits keep the lines in byte order, G09 before G10, as the search expects a
            // sorted list.
            std::snprintf(given, sizeof given, "G%02d", i);
            list += line60(surname + ", " + given, "2:240/" + std::to_string(i) + ".0");
        }
        return list;
    }
    bool sawError(const std::string& line) const { return screen.sawText(line); }

    // Catchword before a name lookup, found name after either lookup.
    std::string sysop;
    std::string address;

private:
    // Counts the lists of one test. Each test gets a new fixture object, so it starts at 0 again.
    int builds_ = 0;
};

// The search returns lines without their padding and line end, so expected lines built with line60
// have to be trimmed the same way.
std::vector<std::string> trimmedLines(std::initializer_list<std::string> lines) {
    std::vector<std::string> out;
    for (const std::string& line : lines) out.push_back(platform::trimmed(line));
    return out;
}

TEST_F(NameLookupTest, ACatchwordFindsItsLinesInAnyCaseWithinItsRun) {
    buildFixture("fidouser60.lst");
    const userlist::NameMatches mil = matches("mil");
    EXPECT_EQ(
        mil.lines,
        trimmedLines({line60("Miller, Arthur", "2:240/10.0"), line60("Miller, Jack", "2:240/11.0"),
                      line60("Miller, Joan", "2:241/12.3"), line60("MILLS, Bob", "2:242/1.0"),
                      line60("Milton, John", "2:243/1.0")}));
    EXPECT_FALSE(mil.tooMany);
    EXPECT_LE(mil.bytesRead, 558 - 248) << "the run of M: lines 5 to 9";

    // A catchword may run on past the surname: it is compared with the start of the whole line,
    // which here leaves out "Miller, Arthur".
    EXPECT_EQ(matches("Miller, J").lines, trimmedLines({line60("Miller, Jack", "2:240/11.0"),
                                                        line60("Miller, Joan", "2:241/12.3")}));
    EXPECT_EQ(matches("aBeL").lines, trimmedLines({line60("abel, Cain", "2:240/2.0")}));
}

TEST_F(NameLookupTest, ALetterWithoutRunIsSearchedUpToTheNextRun) {
    // No name begins with C. The lines of A and B take 2 * 62 = 124 bytes, and the search for
    // "Cole" has to end there.
    build(line60("Aaron, Hank", "2:240/1.0") + line60("Baker, Betty", "2:250/7.0") +
          line60("Dodd, Ken", "2:240/3.0") + line60("Eve, Adam", "2:240/4.0"));
    const userlist::NameMatches cole = matches("Cole");
    EXPECT_TRUE(cole.lines.empty());
    EXPECT_LE(cole.bytesRead, 124) << "from the start to the run of D";

    sysop = "Cole";
    address = "2:240/3";
    // Closes the error box; without it the lookup would throw while waiting.
    screen.pushKey(ui::key::kEnter);
    EXPECT_FALSE(byName());
    EXPECT_TRUE(sawError("No such catchword found in list"));
    EXPECT_TRUE(sawError("Try again or reindex FIDOUSER.LST"));
    // A failed lookup empties the catchword but keeps the address already entered.
    EXPECT_EQ(sysop, "");
    EXPECT_EQ(address, "2:240/3");
}

TEST_F(NameLookupTest, ACatchwordOutsideTheLettersSearchesTheWholeList) {
    // The first and last lines begin with a digit and a code page letter, which belong to no run
    // from A to Z. They are found only if the search covers both ends of the list.
    build(line60("007, James", "2:240/7.0") + line60("Aaron, Hank", "2:240/1.0") +
          line60("Zorro, Diego", "2:240/9.0") +
          line60("\x8E"
                 "rger, Max",
                 "2:240/8.0"));
    EXPECT_EQ(matches("007").lines, trimmedLines({line60("007, James", "2:240/7.0")}));
    EXPECT_EQ(matches("\x8E"
                      "r")
                  .lines.size(),
              1u);
    EXPECT_TRUE(matches("-").lines.empty());
}

TEST_F(NameLookupTest, AnEmptyIndexSearchesTheWholeList) {
    build("lower, case\nmiller, jack                            2:240/11.0\n");
    // These two lines leave the index equal to a newly made table, so it gives no place to start
    // from.
    EXPECT_EQ(run.users.index, userlist::IndexTable{});
    EXPECT_EQ(matches("Miller").lines.size(), 1u);
}

// The halving must find exactly what reading the whole run finds.
TEST_F(NameLookupTest, ALongSortedListGivesWhatAFullReadGives) {
    std::vector<std::string> names;
    // Surnames that begin alike make a catchword span several of them: "Mac" also covers
    // "Macdonald" and "Mack", 900 lines in all.
    const char* surnames[] = {"Mabe",   "Mac",    "Macdonald", "Mack",   "Maier", "Mill",
                              "Miller", "Millet", "Mills",     "Milton", "Moe",   "Muller"};
    for (const char* surname : surnames) {
        for (int i = 0; i < 300; ++i) {
            char given[16];
            std::snprintf(given, sizeof given, "G%03d", i);
            names.push_back(std::string(surname) + ", " + given);
        }
    }
    std::string list = line60("Aaron, Hank", "2:240/1.0");
    for (const std::string& name : names) list += line60(name, "2:240/1.0");
    list += line60("Zappa, Frank", "3:333/3.0");
    build(list);
    // 12 surnames with 300 lines each make 3600 lines, or 223200 bytes between Aaron and Zappa.
    const int64_t runOfM = 62 * static_cast<int64_t>(names.size());

    // Covers the first and last line of the run, catchwords with far more matches than are listed,
    // a partial given name ("Miller, G29" fits G290 to G299) and "Milo" and "Mz", which match
    // nothing.
    for (const char* catchword :
         {"Ma", "Mabe", "Mabe, G000", "Mac", "Mack", "MILL", "Miller, G29", "Mills, G299", "Milo",
          "Moe, G000", "Muller", "Muller, G299", "Mz", "M"}) {
        std::vector<std::string> expected;
        for (const std::string& name : names) {
            if (platform::equalsNoCase(std::string_view(name).substr(0, std::strlen(catchword)),
                                       catchword)) {
                // A simple pass over all names gives the expected result: the first kMaxMatches in
                // list order, the rest dropped.
                if (expected.size() < userlist::kMaxMatches) {
                    expected.push_back(platform::trimmed(line60(name, "2:240/1.0")));
                }
            }
        }
        const userlist::NameMatches found = matches(catchword);
        EXPECT_EQ(found.lines, expected) << catchword;
        EXPECT_LE(found.bytesRead, runOfM) << catchword;
    }
    // A twentieth of the run is 11160 bytes, or 180 lines, so reading on from the start of M would
    // fail here.
    EXPECT_LT(matches("Milton, G150").bytesRead, runOfM / 20) << "halved, not read through";
}

// Names with CP437 letters (84/8E a umlaut, 94/99 o umlaut, 81/9A u umlaut)
// in a list sorted by its bytes with the ASCII letters folded to upper case,
// and in one with all CP437 letters folded: the search reads past lines that
// only one of the orders puts above the catchword.
TEST_F(NameLookupTest, ListsSortedWithCodePageLettersFindEveryMatch) {
    std::string fillers;  // enough bytes for the run to be halved first
    for (int i = 100; i < 200; ++i) fillers += line60("Maier, G" + std::to_string(i), "2:240/1");
    const std::string nagel = line60("Nagel, Ina", "2:240/9");
    const std::string mueller = line60("M\x81ller, Anna", "2:240/2");
    // Split after the escape because "d" and "e" are hex digits and would be taken into it.
    const std::string maeder = line60("M\x84" "der, Eva", "2:240/3");
    const std::string moerike = line60("M\x94rike, Udo", "2:240/4");
    const std::string muellerCaps = line60("M\x9ALLER, HANS", "2:240/5");
    // The same lines in two orders. By byte value \x81 comes before \x84, \x94 and \x9A, so the
    // two spellings of Müller are apart; in the second list they are neighbours behind the other
    // two names.
    const std::string asciiFolded = fillers + mueller + maeder + moerike + muellerCaps + nagel;
    const std::string cp437Folded = fillers + maeder + moerike + muellerCaps + mueller + nagel;
    struct Case {
        std::string_view catchword;
        std::vector<std::string> asciiFolded;  // the lines found, in list order
        std::vector<std::string> cp437Folded;
    };
    const std::string m1 = platform::trimmed(mueller);
    const std::string m2 = platform::trimmed(muellerCaps);
    // Either case of an umlaut finds both spellings. Only the order of the result differs, as it
    // follows the list.
    const Case cases[] = {
        {"m\x81ller", {m1, m2}, {m2, m1}},
        {"M\x9AL", {m1, m2}, {m2, m1}},
        {"m\x94", {platform::trimmed(moerike)}, {platform::trimmed(moerike)}},
        {"M\x8E", {platform::trimmed(maeder)}, {platform::trimmed(maeder)}},
    };
    for (const bool cp437 : {false, true}) {
        build(cp437 ? cp437Folded : asciiFolded);
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(c.catchword) + (cp437 ? " in CP437 order" : " in ASCII order"));
            EXPECT_EQ(matches(c.catchword).lines, cp437 ? c.cp437Folded : c.asciiFolded);
        }
        // The fillers alone take 100 * 62 = 6200 bytes, so the search must have skipped part of
        // them.
        EXPECT_LT(matches("m\x81ller").bytesRead, static_cast<int64_t>(fillers.size()));
    }
}

TEST_F(NameLookupTest, TheChosenLineGivesNameFirstAndAddress) {
    buildFixture("fidouser60.lst");
    sysop = "smith";
    screen.pushKey(ui::key::kEnter);
    EXPECT_TRUE(byName());
    EXPECT_EQ(sysop, "John Paul Smith");
    EXPECT_EQ(address, "2:240/5.0");
}

TEST_F(NameLookupTest, ChosenLinesAsTheyComeOut) {
    struct Case {
        std::string line;
        std::string own;
        std::string sysop;
        std::string address;
    };
    // The part after the comma moves to the front, with or without a space behind the comma; a
    // line without one stays as it is, and a trailing one is dropped. An address without a zone
    // takes that of the own address: 240/5 seen from 21:100/1 becomes 21:240/5. A point is kept as
    // written.
    const Case cases[] = {
        {line36("Smith, John Paul", "2:240/5"), "2:250/1", "John Paul Smith", "2:240/5"},
        {line36("Smith, John Paul", "240/5"), "2:250/1", "John Paul Smith", "2:240/5"},
        {line36("Smith, John Paul", "240/5"), "21:100/1", "John Paul Smith", "21:240/5"},
        {line60("Smith,John", "1:2/3.0"), "2:250/1", "John Smith", "1:2/3.0"},
        {line36("The Sysop BBS", "2:240/77"), "2:250/1", "The Sysop BBS", "2:240/77"},
        {line36("Cher,", "2:240/78"), "2:250/1", "Cher", "2:240/78"},
    };
    for (const Case& c : cases) {
        const std::string line = platform::trimmed(c.line);
        EXPECT_EQ(userlist::sysopOfLine(line), c.sysop) << line;
        EXPECT_EQ(userlist::addressOfLine(line, c.own), c.address) << line;
    }
}

TEST_F(NameLookupTest, AZonelessLineTakesTheOwnZoneThroughThePickList) {
    buildFixture("fidouser36.lst");
    sysop = "Smith, J";
    screen.pushKey(ui::key::kEnter);
    EXPECT_TRUE(byName());
    EXPECT_EQ(sysop, "John Paul Smith");
    EXPECT_EQ(address, "2:240/5");
}

TEST_F(NameLookupTest, SixtyMatchesAreListedAndASixtyFirstIsWarnedOf) {
    for (int count : {60, 61}) {
        SCOPED_TRACE(count);
        build(line60("Aaron, Hank", "2:240/1.0") + numbered("Many", count));
        sysop = "many";
        address.clear();
        if (count == 61) screen.pushKey(ui::key::kEnter);  // the warning
        // End goes to the last line listed. That is G60 in both rounds, since with 61 matches the
        // last one is left out.
        screen.pushKeys({ui::key::kEnd, ui::key::kEnter});
        EXPECT_TRUE(byName());
        EXPECT_EQ(sysop, "G60 Many") << "the last one listed";
        EXPECT_EQ(address, "2:240/60.0");
        EXPECT_EQ(sawError("Found too many matching names!"), count == 61);
        EXPECT_EQ(sawError("Be more specific - only 60 listed!"), count == 61);
    }
}

TEST_F(NameLookupTest, ThePickListShowsUpTo17RowsAnd16WhenItScrolls) {
    struct Case {
        int matches;
        int bottomRow;
    };
    // The frame starts at row 3, so the bottom row is 3 + rows + 1: 5 for one match and 21 for 17.
    // With 18 the list scrolls and shows 16 rows, which gives 20.
    for (const Case c : {Case{1, 5}, Case{17, 21}, Case{18, 20}}) {
        SCOPED_TRACE(c.matches);
        build(numbered("Row", c.matches));
        sysop = "Row";
        // No key is pushed, so the lookup throws at the pick list and leaves it on the screen to
        // be examined.
        untilWaiting();
        EXPECT_EQ(ui::cellAt(3, 10).ch, 0xD5) << "top left corner";
        EXPECT_EQ(ui::cellAt(3, 10).attr, ui::kAttrFrame);
        EXPECT_EQ(ui::cellAt(c.bottomRow, 10).ch, 0xD4) << "bottom left corner";
        EXPECT_EQ(ui::cellAt(c.bottomRow + 1, 12).attr, ui::kAttrShadow);
        EXPECT_EQ(textAt(4, 11, 8), "Row, G01");
        EXPECT_EQ(attrAt(4, 11), ui::kAttrBar);
        if (c.matches > 1) {
            EXPECT_EQ(textAt(5, 11, 8), "Row, G02");
            EXPECT_EQ(attrAt(5, 11), ui::kAttrNormal);
        }
        // The exception left the list open; it has to go before the next round draws its own.
        ui::resetWindows();
    }
}

TEST_F(NameLookupTest, EscInThePickListEmptiesTheTarget) {
    buildFixture("fidouser60.lst");
    sysop = "Miller";
    address = "2:240/10";
    screen.pushKey(ui::key::kEsc);
    // Esc counts as handled, so the result is true, but both fields are emptied, unlike a failed
    // search, which keeps the address.
    EXPECT_TRUE(byName());
    EXPECT_EQ(sysop, "");
    EXPECT_EQ(address, "");
}

TEST_F(NameLookupTest, NoNameNothingToLookUp) {
    buildFixture("fidouser60.lst");
    for (const char* name : {"", "   "}) {
        sysop = name;
        address = "2:240/5";
        // No key was pushed, so this also shows that an empty or blank name opens no list or box.
        EXPECT_TRUE(byName());
        EXPECT_EQ(address, "2:240/5");
    }
}

TEST(SameAddress, ComparesZoneNetNodeAndPoint) {
    struct Case {
        const char* list;
        const char* target;
        const char* own;
        bool same;
    };
    // A missing point equals point 0, and a list address without a zone takes the own one, so
    // 123/4 seen from zone 2 is not 1:123/4. Numbers are compared whole, not as prefixes: node 50
    // is not node 5. An address without a node matches nothing, not even the same text.
    const Case cases[] = {
        {"2:240/5", "2:240/5", "2:250/1", true},
        {"240/5", "2:240/5", "2:250/1", true},  // a list address without zone: the own one
        {"2:240/5.0", "2:240/5", "2:250/1", true},
        {"2:240/5", "2:240/5.0", "2:250/1", true},
        {"240/5.0", "2:240/5", "2:250/1", true},
        {"2:240/5.1", "2:240/5", "2:250/1", false},
        {"1:240/5", "2:240/5", "2:250/1", false},
        {"1:123/4", "1:123/4", "2:250/1", true},
        {"123/4", "1:123/4", "2:250/1", false},  // in zone 2
        {"21:240/5", "2:240/5", "2:250/1", false},
        {"2:240/5", "21:240/5", "2:250/1", false},
        {"21:240/5", "21:240/5", "2:250/1", true},
        {"240/5", "21:240/5", "21:100/1", true},
        {"2:240/50", "2:240/5", "2:250/1", false},
        {"2:240/", "2:240/", "2:250/1", false},
        {"-Unlisted-", "2:240/5", "2:250/1", false},
        {"", "2:240/5", "2:250/1", false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(userlist::sameAddress(c.list, c.target, c.own), c.same)
            << c.list << " against " << c.target << " from " << c.own;
    }
}

TEST_F(NameLookupTest, TheAddressScanFindsTheNameInBothLayouts) {
    for (const char* fixture : {"fidouser60.lst", "fidouser36.lst"}) {
        SCOPED_TRACE(fixture);
        buildFixture(fixture);
        sysop.clear();
        EXPECT_TRUE(byAddress("2:240/5"));
        // The address scan leaves the name as the list has it, surname first, while the name
        // lookup turns it round.
        EXPECT_EQ(sysop, "Smith, John Paul");
        EXPECT_TRUE(screen.drew("Scanning for name"));
    }
}

// The address scan reads the list in blocks of 256 KB and 99-byte pieces:
// the first line with the address, wherever the blocks end, and no block
// after it.
TEST_F(NameLookupTest, TheAddressScanStopsAtTheFirstLineWithTheAddress) {
    // Filled to 4228 lines, or 262136 bytes. The next line then starts 8 bytes before the
    // 262144-byte block ends and lies across the boundary.
    std::string list;
    while (list.size() < 256 * 1024 - 30) list += line60("Other, Name", "2:250/17");
    const std::string across = line60("Across, Edge", "2:0240/05.0");  // leading zeros
    const std::string later = line60("Later, Same", "240/5");
    list += across + later;
    // More than two further blocks without a match, as the zone is 1, so that reading on after the
    // hit would show in the file position.
    std::string tail;
    while (tail.size() < 600 * 1024) tail += line60("After, Name", "1:240/5");
    build(list + tail);
    const std::string own = "2:250/1";
    platform::BinaryFile& file = run.users.file;
    const userlist::AddressLine first = userlist::findAddressLine(file, "2:240/5", own);
    EXPECT_EQ(first.end, userlist::AddressScan::Found);
    EXPECT_EQ(first.line, across.substr(0, 62));
    // next is the offset just behind the line found, here the start of the later line. Passing it
    // back in continues the search without finding the same line again.
    EXPECT_EQ(first.next, static_cast<int64_t>(list.size() - later.size()));
    EXPECT_LE(file.tell(), static_cast<int64_t>(2 * 256 * 1024)) << "read no further";
    const userlist::AddressLine second =
        userlist::findAddressLine(file, "2:240/5", own, {}, first.next);
    EXPECT_EQ(second.line, later);
    EXPECT_EQ(userlist::findAddressLine(file, "2:240/5", own, {}, second.next).end,
              userlist::AddressScan::NotFound);
    // The rest of a line longer than a piece is a line of its own.
    build(std::string(99, 'x') + line60("Piece, Two", "2:240/5") + tail);
    // The 99 x fill exactly one piece, so the name behind them begins a new piece and is returned
    // without them.
    EXPECT_EQ(userlist::findAddressLine(file, "2:240/5", own).line,
              line60("Piece, Two", "2:240/5"));
    // The stop function wins although a matching line lies near the start of the list.
    EXPECT_EQ(userlist::findAddressLine(file, "2:240/5", own, [] { return true; }).end,
              userlist::AddressScan::Stopped);
}

TEST_F(NameLookupTest, AnAddressNotInTheListIsReported) {
    buildFixture("fidouser60.lst");
    sysop = "";
    // The box waits for a key no test gave: it is still on the screen.
    EXPECT_THROW(byAddress("2:240/6"), ui::KeysExhausted);
    EXPECT_EQ(textAt(9, 17, 24), "Could not find a name in");
    EXPECT_EQ(textAt(10, 17, 25), "your current FIDOUSER.LST");
    EXPECT_EQ(sysop, "");
    // Clears away the box left open by the exception, so that the second call starts without it.
    ui::resetWindows();
    screen.pushKey(ui::key::kEnter);
    EXPECT_FALSE(byAddress("2:240/6"));
}

TEST_F(NameLookupTest, EscStopsTheAddressScanAndDropsTheKeysTypedAhead) {
    buildFixture("fidouser60.lst");
    screen.pushKeys({ui::key::kEsc, 'x', ui::key::kEnter});
    EXPECT_FALSE(byAddress("2:240/5"));
    EXPECT_EQ(sysop, "");
    // The keys behind Esc are thrown away as well; otherwise they would reach whatever reads keys
    // next.
    EXPECT_EQ(screen.pendingKeys(), 0u);
    EXPECT_TRUE(screen.screensSeen().empty()) << "no message";
    EXPECT_FALSE(ui::peekKey().has_value());
}

TEST_F(NameLookupTest, BadListsAreSearchedWithoutHarm) {
    // An empty list, binary bytes, a long line without an end, a long line before a good one, and
    // a name without an address. The length 7 is given because the text begins with a zero byte,
    // which would otherwise end it at once.
    const std::string cases[] = {
        "",
        std::string("\0\x01\xFE\xFF\r\n\x1A", 7) + "Zed, Binary\n",
        std::string(500, 'M'),
        std::string(300, 'M') + "\n" + "Miller, Jack",
        "Miller, Jack\r\n",
    };
    for (const std::string& list : cases) {
        // build also asserts that such a list still leaves the lookups switched on.
        build(list);
        const userlist::NameMatches found = matches("Mil");
        for (const std::string& line : found.lines) {
            EXPECT_LE(line.size(), userlist::kMatchChars);
        }
        sysop.clear();
        // None of the lists holds the address, so the box saying so needs a key.
        screen.pushKey(ui::key::kEnter);
        EXPECT_FALSE(byAddress("2:240/5"));
    }
}

}  // namespace
}  // namespace userlist_test
