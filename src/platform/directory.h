// Directories and wildcard listings, with DOS habits carried over to Linux:
// wildcards match without regard to case, "*.*" matches every name.
#pragma once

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

// DOS wildcard match of one name: '*' any run, '?' one character, letters
// without regard to case; "*.*" and "*" match every name.
bool wildcardMatch(std::string_view pattern, std::string_view name);

// Entries of `directory` whose names match `pattern`, sorted by name;
// "." and ".." are left out. Empty when the directory cannot be read.
std::vector<DirEntry> listDirectory(const std::string& directory, std::string_view pattern);

// Splits a mask such as "/home/a/lists/*.zip" into directory and pattern;
// a mask without '/' lies in the current directory ("" is returned).
void splitMask(std::string_view mask, std::string& directory, std::string& pattern);

// Joins a directory and a name with one '/'.
std::string joinPath(std::string_view directory, std::string_view name);

// The name as it is spelled in `directory` when one matches `name` in any
// case; empty when none does.
std::string findNameNoCase(const std::string& directory, std::string_view name);

bool makeDirectory(const std::string& path);
bool changeDirectory(const std::string& path);
bool removeDirectory(const std::string& path);
std::string currentDirectory();
// Deletes a directory and everything in it, never following a symbolic link.
bool removeTree(const std::string& path);

}  // namespace platform
