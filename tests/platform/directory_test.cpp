/*
 * Exercises the directory functions on real files in scratch directories: matching names against
 * wildcards, listing, splitting and joining paths, finding a name in whatever case it has, and
 * making, entering and removing directories. The listing uses the wildcard rules that the first
 * test checks on their own. The removal test sets links and locked directories in the way, because
 * a tree must go completely without touching what its links point to.
 */
#include "platform/directory.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include "platform/files.h"
#include "scratch_dir.h"

namespace {

// "*.*" also takes names without a dot, as under DOS, and "*" takes hidden ones. The pattern has
// to cover the whole name, so "*.msg" refuses "7.msg.tmp". In "a*b*c" a star may have to stretch
// past the first fit. ASCII letters match in either case, but the bytes 0x84 and 0x8E are kept
// apart.
TEST(Directory, WildcardMatch) {
    struct Case {
        const char* pattern;
        const char* name;
        bool match;
    };
    for (const Case& c : {
             Case{"*.*", "README", true},
             Case{"*.*", "node.zip", true},
             Case{"*", ".hidden", true},
             Case{"*.msg", "7.MSG", true},
             Case{"*.msg", "7.msg.tmp", false},
             Case{"*.msg", "msg", false},
             Case{"READ*.*", "readme", true},
             Case{"?.msg", "12.msg", false},
             Case{"??.msg", "12.msg", true},
             Case{"*zip*", "NODE.ZIP.OLD", true},
             Case{"a*b*c", "aXbYbZc", true},
             Case{"a*b*c", "aXbYbZ", false},
             Case{"fidouser.lst", "FIDOUSER.LST", true},
             Case{"", "", true},
             Case{"", "x", false},
             Case{"\x84*", "\x8E", false},
         }) {
        EXPECT_EQ(platform::wildcardMatch(c.pattern, c.name), c.match)
            << c.pattern << " vs " << c.name;
    }
}

TEST(Directory, ListDirectoryMatchesSortsAndDescribes) {
    ScratchDir dir;
    writeText(dir / "b.MSG", "12345");
    writeText(dir / "a.msg", "");
    writeText(dir / "c.txt", "");
    writeText(dir / ".hidden.msg", "");
    writeText(dir / "NOEXT", "");
    ASSERT_TRUE(platform::makeDirectory(dir / "sub.msg"));
    // The target is relative, so it is resolved from the directory the link lies in.
    ASSERT_EQ(symlink("sub.msg", (dir / "z.msg").c_str()), 0);

    auto entries = platform::listDirectory(dir.path(), "*.msg");
    std::vector<std::string> names;
    for (const auto& e : entries) names.push_back(e.name);
    EXPECT_EQ(names,
              (std::vector<std::string>{".hidden.msg", "a.msg", "b.MSG", "sub.msg", "z.msg"}));
    EXPECT_TRUE(entries[0].isHidden);
    EXPECT_FALSE(entries[1].isHidden);
    EXPECT_EQ(entries[2].size, 5);
    EXPECT_FALSE(entries[2].isDirectory);
    EXPECT_TRUE(entries[3].isDirectory);
    EXPECT_TRUE(entries[4].isDirectory);  // a link shows what it points to

    // Seven are the five files, the directory and the link; "." and ".." are not listed.
    EXPECT_EQ(platform::listDirectory(dir.path(), "*.*").size(), 7u);
    // A missing directory gives an empty list, the same as one without matches.
    EXPECT_TRUE(platform::listDirectory(dir / "missing", "*.*").empty());
}

TEST(Directory, SplitMaskAndJoinPath) {
    struct Case {
        const char* mask;
        const char* directory;
        const char* pattern;
    };
    // The cut is at the last slash. The root keeps its slash, since "/x.lst" without it would lose
    // its directory, and an empty pattern becomes "*.*".
    for (const Case& c : {Case{"/a/b/*.zip", "/a/b", "*.zip"}, Case{"*.*", "", "*.*"},
                          Case{"/x/", "/x", "*.*"}, Case{"/x.lst", "/", "x.lst"},
                          Case{"", "", "*.*"}, Case{"lists/n*.txt", "lists", "n*.txt"}}) {
        // Both start with junk so that a result meant to be empty must really be assigned.
        std::string directory = "junk", pattern = "junk";
        platform::splitMask(c.mask, directory, pattern);
        EXPECT_EQ(directory, c.directory) << c.mask;
        EXPECT_EQ(pattern, c.pattern) << c.mask;
    }
    EXPECT_EQ(platform::joinPath("/a", "b"), "/a/b");
    EXPECT_EQ(platform::joinPath("/a/", "b"), "/a/b");
    EXPECT_EQ(platform::joinPath("/", "/b"), "/b");
    EXPECT_EQ(platform::joinPath("", "b"), "b");
}

TEST(Directory, FindNameNoCase) {
    ScratchDir dir;
    writeText(dir / "fidouser.lst", "");
    EXPECT_EQ(platform::findNameNoCase(dir.path(), "FIDOUSER.LST"), "fidouser.lst");
    // From here on two files differ in case only, which needs a file system that keeps them apart.
    // The exact spelling wins; for "FidoUser.Lst", which fits neither exactly, the upper-case name
    // is returned.
    writeText(dir / "FIDOUSER.LST", "");
    EXPECT_EQ(platform::findNameNoCase(dir.path(), "FIDOUSER.LST"), "FIDOUSER.LST");
    EXPECT_EQ(platform::findNameNoCase(dir.path(), "FidoUser.Lst"), "FIDOUSER.LST");
    EXPECT_EQ(platform::findNameNoCase(dir.path(), "nodelist.txt"), "");
    EXPECT_EQ(platform::findNameNoCase(dir / "missing", "x"), "");
}

TEST(Directory, ChangeAndMakeDirectory) {
    ScratchDir dir;
    const std::string before = platform::currentDirectory();
    ASSERT_TRUE(platform::makeDirectory(dir / "d"));
    // False for a directory that already exists, so callers cannot read the result as "it is there
    // now".
    EXPECT_FALSE(platform::makeDirectory(dir / "d"));
    ASSERT_TRUE(platform::changeDirectory(dir / "d"));
    EXPECT_EQ(platform::currentDirectory(), dir / "d");
    EXPECT_FALSE(platform::changeDirectory(dir / "missing"));
    // The working directory belongs to the whole process, so it is put back for the tests that
    // follow, and before the directory is removed.
    ASSERT_TRUE(platform::changeDirectory(before));
    EXPECT_TRUE(platform::removeDirectory(dir / "d"));
    EXPECT_FALSE(platform::isDirectory(dir / "d"));
}

TEST(Directory, RemoveTreeNeverFollowsLinks) {
    ScratchDir outside;
    writeText(outside / "keep.txt", "keep");
    ASSERT_TRUE(platform::makeDirectory(outside / "keepdir"));
    writeText(outside / "keepdir/inner.txt", "keep");

    ScratchDir dir;
    const std::string tree = dir / "varo.$$1";
    ASSERT_TRUE(platform::makeDirectory(tree));
    ASSERT_TRUE(platform::makeDirectory(tree + "/a"));
    ASSERT_TRUE(platform::makeDirectory(tree + "/a/b"));
    writeText(tree + "/a/b/list.txt", "x");
    writeText(tree + "/top.txt", "x");
    // One link to a directory deep in the tree and one to a file at its top. Both must be unlinked
    // themselves; going through dirlink would empty the other scratch directory.
    ASSERT_EQ(symlink(outside.path().c_str(), (tree + "/a/dirlink").c_str()), 0);
    ASSERT_EQ(symlink((outside / "keep.txt").c_str(), (tree + "/filelink").c_str()), 0);
    // Unpackers restore modes such as these.
    ASSERT_TRUE(platform::makeDirectory(tree + "/locked"));
    writeText(tree + "/locked/f", "x");
    // With mode 0 the directory can be neither read nor entered, and with 0500 below it can be
    // read but its entries cannot be deleted. An ordinary user must change the mode before
    // removing the contents.
    ASSERT_EQ(chmod((tree + "/locked").c_str(), 0), 0);
    ASSERT_TRUE(platform::makeDirectory(tree + "/readonly"));
    writeText(tree + "/readonly/f", "x");
    ASSERT_EQ(chmod((tree + "/readonly").c_str(), 0500), 0);

    EXPECT_TRUE(platform::removeTree(tree));
    EXPECT_FALSE(pathExists(tree));
    EXPECT_EQ(readText(outside / "keep.txt"), "keep");
    EXPECT_EQ(readText(outside / "keepdir/inner.txt"), "keep");

    // A link given as the tree goes itself; what it names stays.
    ASSERT_EQ(symlink(outside.path().c_str(), (dir / "link").c_str()), 0);
    EXPECT_TRUE(platform::removeTree(dir / "link"));
    EXPECT_FALSE(pathExists(dir / "link"));
    EXPECT_EQ(readText(outside / "keep.txt"), "keep");

    // Nothing to remove counts as success.
    EXPECT_TRUE(platform::removeTree(dir / "never-made"));
}

}  // namespace
