// Directories and wildcard listings, with DOS habits carried over to Linux:
// wildcards match without regard to case, "*.*" matches every name.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace platform {

struct DirEntry {
    std::string name;
    bool isDirectory = false;
    bool isHidden = false;  // the name starts with '.'
    long long size = 0;
};

// DOS wildcard match of one name: '*' any run, '?' one character, ASCII
// letters without regard to case. As on DOS a pattern ending in ".*" also
// matches the name without the extension ("READ*.*" matches README), so
// "*.*" and "*" match every name.
bool wildcardMatch(std::string_view pattern, std::string_view name);

// Entries of `directory` ("" is the current one) whose names match `pattern`,
// files and directories alike, sorted by name in byte order; "." and ".."
// are left out. A symbolic link shows what it points to. Empty when the
// directory cannot be read.
std::vector<DirEntry> listDirectory(const std::string& directory, std::string_view pattern);

// Splits a mask at its last '/': "/home/a/lists/*.zip" gives "/home/a/lists"
// and "*.zip"; "/x.lst" gives "/" and "x.lst". A mask without '/' lies in the
// current directory ("" is returned). An empty pattern ("/x/") is "*.*".
void splitMask(std::string_view mask, std::string& directory, std::string& pattern);

// Joins a directory and a name with one '/'; an empty directory gives the name.
std::string joinPath(std::string_view directory, std::string_view name);
// The directory part of a path: "." for a bare name, "/" for one in the root.
std::string directoryOf(std::string_view path);
// The name after the last '/'.
std::string_view fileNameOf(std::string_view path);

// The name as it is spelled in `directory` when one matches `name` in any
// case (the exact spelling first, else the first in byte order); empty when
// none does.
std::string findNameNoCase(const std::string& directory, std::string_view name);

bool makeDirectory(const std::string& path);
// The directory and every missing one above it; true when it is there.
bool makeDirectories(const std::string& path);
bool changeDirectory(const std::string& path);
bool removeDirectory(const std::string& path);
std::string currentDirectory();
// Deletes a directory and everything in it, never following a symbolic link:
// a link inside is removed, not what it names; a link or file given as `path`
// is removed itself. Directories without read or write permission for us are
// opened up first (unpackers restore such modes). True when `path` is gone.
bool removeTree(const std::string& path);
// The bytes of every file in a directory and below it, never following a
// symbolic link (a link counts as its own few bytes); 0 for what is not there.
int64_t treeSize(const std::string& path);
// The bytes that we may still write on the file system holding `path`; -1
// when that cannot be told.
int64_t freeSpace(const std::string& path);

}  // namespace platform
