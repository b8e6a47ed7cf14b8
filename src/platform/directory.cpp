/*
 * Matches DOS-style wildcards, takes paths apart and joins them, and lists, makes, measures and
 * removes directories. Removal and measuring walk a tree through open directory descriptors,
 * naming each entry relative to its parent, and do not follow symbolic links below the start;
 * listing does follow them to learn an entry's type. In a removal, removeTree opens the top, and
 * removeContents and removeEntry call each other down the levels. Failures come back as false,
 * empty, 0 or -1, not as exceptions of their own.
 */
#include "platform/directory.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>

#include "platform/faults.h"
#include "platform/files.h"
#include "platform/handles.h"
#include "platform/text.h"

namespace platform {

namespace {

// '*' and '?' glob with one backtracking point, so no pattern takes more
// than pattern length times name length steps.
bool globMatch(std::string_view pattern, std::string_view name) {
    std::size_t p = 0, n = 0;
    // The latest star in the pattern, and the place in the name up to which it has swallowed
    // characters.
    std::size_t starP = std::string_view::npos, starN = 0;
    while (n < name.size()) {
        // The star is tested before the plain comparison, because a file name may itself hold a
        // '*' that would otherwise use it up as a letter.
        if (p < pattern.size() && pattern[p] == '*') {
            starP = p++;
            starN = n;
        } else if (p < pattern.size() &&
                   (pattern[p] == '?' || toLowerAscii(pattern[p]) == toLowerAscii(name[n]))) {
            ++p;
            ++n;
        } else if (starP != std::string_view::npos) {
            // Let the latest star swallow one more character and try again from behind it. With
            // "*ab" on "aab" the 'b' fails on the second 'a', the star takes the first 'a', and
            // the rest fits.
            p = starP + 1;
            n = ++starN;
        } else {
            return false;
        }
    }
    while (p < pattern.size() && pattern[p] == '*') ++p;
    return p == pattern.size();
}

// An empty directory means the current one, as splitMask gives for a mask without a slash.
const char* openable(const std::string& directory) {
    return directory.empty() ? "." : directory.c_str();
}

bool isDotOrDotDot(const char* name) {
    return name[0] == '.' && (name[1] == '\0' || (name[1] == '.' && name[2] == '\0'));
}

bool removeContents(UniqueFd dirFd);

// Removes one entry of an open directory; a directory goes with all it holds.
bool removeEntry(int dirFd, const char* name) {
    if (!faultAllows(FileOp::Remove)) return false;
    struct stat info {};
    // A link is judged as itself, so one that points to a directory is unlinked and its target
    // stays. An entry that has already gone counts as removed.
    if (fstatat(dirFd, name, &info, AT_SYMLINK_NOFOLLOW) != 0) return errno == ENOENT;
    if (!S_ISDIR(info.st_mode)) return unlinkat(dirFd, name, 0) == 0 || errno == ENOENT;
    const int flags = O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC;
    UniqueFd child(openat(dirFd, name, flags));
    if (!child.valid() && errno == EACCES) {
        // An unpacker may have made a directory we cannot read; it is ours.
        fchmodat(dirFd, name, 0700, 0);
        child.reset(openat(dirFd, name, flags));
    }
    if (!child.valid()) return false;
    const bool emptied = removeContents(std::move(child));
    return emptied && unlinkat(dirFd, name, AT_REMOVEDIR) == 0;
}

// Empties the directory of dirFd, which it takes over.
bool removeContents(UniqueFd dirFd) {
    struct stat info {};
    // The owner needs write and search permission here to remove entries. The other mode bits are
    // kept: 0550 becomes 0750.
    if (fstat(dirFd.get(), &info) == 0 && (info.st_mode & 0700) != 0700) {
        fchmod(dirFd.get(), (info.st_mode & 07777) | 0700);
    }
    DirStream dir(std::move(dirFd));
    if (!dir.isOpen()) return false;
    // Names first, removal after: deleting while reading may skip entries.
    std::vector<std::string> names;
    while (dirent* entry = dir.next()) {
        if (!isDotOrDotDot(entry->d_name)) names.emplace_back(entry->d_name);
    }
    bool ok = true;
    // removeEntry stands left of the && so that it runs even after a failure: one stubborn entry
    // does not keep the others from being removed.
    for (const std::string& name : names) ok = removeEntry(dir.fd(), name.c_str()) && ok;
    return ok;
}

// The bytes below an open directory, which it closes; a directory we may
// not read counts as empty.
int64_t sizeBelow(int dirFd) {
    DIR* dir = fdopendir(dirFd);
    // On success the stream owns the descriptor and closedir closes it; on failure it is still
    // ours to close.
    if (dir == nullptr) {
        close(dirFd);
        return 0;
    }
    int64_t total = 0;
    while (dirent* entry = readdir(dir)) {
        if (isDotOrDotDot(entry->d_name)) continue;
        struct stat info {};
        if (fstatat(dirfd(dir), entry->d_name, &info, AT_SYMLINK_NOFOLLOW) != 0) continue;
        // Directories add their own size as well as their contents, and a link adds its own size,
        // not its target's.
        total += info.st_size;
        if (!S_ISDIR(info.st_mode)) continue;
        const int child =
            openat(dirfd(dir), entry->d_name, O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
        // The call closes the child. This level's stream stays open meanwhile, so a walk holds one
        // descriptor for each level of depth.
        if (child >= 0) total += sizeBelow(child);
    }
    closedir(dir);
    return total;
}

}  // namespace

bool wildcardMatch(std::string_view pattern, std::string_view name) {
    if (globMatch(pattern, name)) return true;
    // DOS habit: "NAME.*" also matches NAME without an extension, so "*.*"
    // matches every name.
    if (pattern.size() >= 2 && pattern.substr(pattern.size() - 2) == ".*") {
        // "README.*" is tried again as "README", and "*.*" as "*".
        return globMatch(pattern.substr(0, pattern.size() - 2), name);
    }
    return false;
}

std::vector<DirEntry> listDirectory(const std::string& directory, std::string_view pattern) {
    std::vector<DirEntry> entries;
    DirStream dir(opendir(openable(directory)));
    // A directory that cannot be opened looks the same to the caller as an empty one.
    if (!dir.isOpen()) return entries;
    while (dirent* entry = dir.next()) {
        if (isDotOrDotDot(entry->d_name) || !wildcardMatch(pattern, entry->d_name)) continue;
        DirEntry item;
        item.name = entry->d_name;
        item.isHidden = item.name[0] == '.';
        struct stat info {};
        // The type a link points to counts; a dangling link is shown as a file.
        if (fstatat(dir.fd(), entry->d_name, &info, 0) == 0 ||
            fstatat(dir.fd(), entry->d_name, &info, AT_SYMLINK_NOFOLLOW) == 0) {
            item.isDirectory = S_ISDIR(info.st_mode);
            item.size = static_cast<long long>(info.st_size);
        }
        entries.push_back(std::move(item));
    }
    // The order is by bytes, so "Z" comes before "a".
    std::sort(entries.begin(), entries.end(),
              [](const DirEntry& a, const DirEntry& b) { return a.name < b.name; });
    return entries;
}

void splitMask(std::string_view mask, std::string& directory, std::string& pattern) {
    const std::size_t slash = mask.rfind('/');
    if (slash == std::string_view::npos) {
        directory.clear();
        pattern = std::string(mask);
    } else {
        directory = slash == 0 ? std::string("/") : std::string(mask.substr(0, slash));
        pattern = std::string(mask.substr(slash + 1));
    }
    if (pattern.empty()) pattern = "*.*";
}

std::string joinPath(std::string_view directory, std::string_view name) {
    while (!name.empty() && name.front() == '/') name.remove_prefix(1);
    // Leading slashes of the name are gone by now, so "/a" joined to "dir" gives "dir/a" and
    // joined to an empty directory gives "a".
    if (directory.empty()) return std::string(name);
    std::string path(directory);
    if (path.back() != '/') path.push_back('/');
    path.append(name);
    return path;
}

std::string directoryOf(std::string_view path) {
    const std::size_t slash = path.rfind('/');
    if (slash == std::string_view::npos) return ".";
    if (slash == 0) return "/";
    return std::string(path.substr(0, slash));
}

// The result is a view into the path and lasts only as long as its characters do.
std::string_view fileNameOf(std::string_view path) {
    const std::size_t slash = path.rfind('/');
    return slash == std::string_view::npos ? path : path.substr(slash + 1);
}

std::string findNameNoCase(const std::string& directory, std::string_view name) {
    DirStream dir(opendir(openable(directory)));
    if (!dir.isOpen()) return {};
    std::string found;
    while (dirent* entry = dir.next()) {
        std::string_view candidate(entry->d_name);
        // An exact spelling ends the search at once. Without one, "Readme" finds "README" before
        // "readme", as capitals sort first.
        if (candidate == name) {
            found = candidate;
            break;
        }
        // Of several spellings the first in name order wins, whatever readdir's order.
        if (equalsNoCase(candidate, name) && (found.empty() || candidate < found)) {
            found = candidate;
        }
    }
    return found;
}

bool makeDirectory(const std::string& path) {
    return faultAllows(FileOp::MakeDirectory) && mkdir(path.c_str(), 0777) == 0;
}

bool makeDirectories(const std::string& path) {
    if (path.empty()) return false;
    if (isDirectory(path)) return true;
    const std::string parent = directoryOf(path);
    // Parents are made first, down from the nearest one that exists. The walk up ends at "/" or
    // ".", which directoryOf gives for a plain name.
    if (!parent.empty() && parent != path && !makeDirectories(parent)) return false;
    // The second look accepts a directory that appeared in the meantime, and a path such as
    // "a/b/", whose parent step has just made it.
    return makeDirectory(path) || isDirectory(path);
}

bool changeDirectory(const std::string& path) { return chdir(path.c_str()) == 0; }

bool removeDirectory(const std::string& path) {
    return faultAllows(FileOp::Remove) && rmdir(path.c_str()) == 0;
}

std::string currentDirectory() {
    std::string buffer(256, '\0');
    // ERANGE means the buffer was too small, so it doubles from 256 to 512 and on; another error
    // gives an empty string.
    while (getcwd(buffer.data(), buffer.size()) == nullptr) {
        if (errno != ERANGE) return {};
        buffer.resize(buffer.size() * 2);
    }
    buffer.resize(buffer.find('\0'));
    return buffer;
}

bool removeTree(const std::string& path) {
    if (!faultAllows(FileOp::Remove)) return false;
    UniqueFd dirFd(open(path.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
    if (!dirFd.valid()) {
        // A tree that is not there counts as removed.
        if (errno == ENOENT) return true;
        // A link or a plain file is removed itself; what a link names stays.
        if (errno == ENOTDIR || errno == ELOOP) return unlink(path.c_str()) == 0;
        return false;
    }
    return removeContents(std::move(dirFd)) && rmdir(path.c_str()) == 0;
}

int64_t treeSize(const std::string& path) {
    const int dirFd = open(path.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    // A plain file or a link gives 0 too, since the open accepts only a real directory.
    return dirFd < 0 ? 0 : sizeBelow(dirFd);
}

int64_t freeSpace(const std::string& path) {
    struct statvfs info {};
    // -1 tells a failed query from a full disk, which gives 0.
    if (statvfs(path.c_str(), &info) != 0) return -1;
    return static_cast<int64_t>(info.f_bavail) * static_cast<int64_t>(info.f_frsize);
}

}  // namespace platform
