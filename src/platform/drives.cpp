/*
 * Turns the kernel's mount table into a list of the places where the operator's files can lie.
 * listDrives reads the table and passes its text, with the current directory, to parseMounts,
 * which works on these two alone. There each line is cut into fields, its mount point decoded and
 * then filtered by type and place. The current entry is chosen last because it is an index into
 * the finished, sorted list.
 */
#include "platform/drives.h"

#include <algorithm>
#include <cstdint>
#include <iterator>

#include "platform/directory.h"
#include "platform/files.h"

namespace platform {

namespace {

// Kernel and service views that hold no files of the operator.
constexpr std::string_view kPseudoTypes[] = {
    "autofs",      "binfmt_misc", "bpf",    "cgroup",   "cgroup2",  "configfs",
    "cpuset",      "debugfs",     "devpts", "devtmpfs", "efivarfs", "fusectl",
    "hugetlbfs",   "mqueue",      "nsfs",   "proc",     "pstore",   "rpc_pipefs",
    "securityfs",  "selinuxfs",   "sysfs",  "tracefs",  "nfsd",     "fuse.gvfsd-fuse",
    "fuse.portal", "ramfs",
};

// Trees of the system itself; whatever is mounted there is not the operator's
// data. Desktops mount removable media under /run/media, which stays.
constexpr std::string_view kSystemTrees[] = {"/proc", "/sys", "/dev", "/run", "/snap"};

// Compares whole path components: "/run/media" is under "/run", but "/running" is not, since 'n'
// and not '/' follows the prefix. The root needs its own case because its name already ends in the
// slash.
bool isUnder(std::string_view path, std::string_view top) {
    if (top == "/") return !path.empty() && path.front() == '/';
    return path.substr(0, top.size()) == top &&
           (path.size() == top.size() || path[top.size()] == '/');
}

bool isListed(std::string_view type, std::string_view mountPoint) {
    if (std::find(std::begin(kPseudoTypes), std::end(kPseudoTypes), type) !=
        std::end(kPseudoTypes)) {
        return false;
    }
    // Has to come before the test of the system trees, where "/run" would drop these mounts too.
    if (isUnder(mountPoint, "/run/media")) return true;
    return std::none_of(std::begin(kSystemTrees), std::end(kSystemTrees),
                        [&](std::string_view top) { return isUnder(mountPoint, top); });
}

// The kernel writes blank, tab, newline and backslash in a mount point as \ooo.
std::string decodeOctal(std::string_view field) {
    std::string text;
    for (std::size_t i = 0; i < field.size(); ++i) {
        // A backslash without three octal digits after it is kept as it stands.
        if (field[i] == '\\' && i + 3 < field.size() &&
            std::all_of(field.begin() + i + 1, field.begin() + i + 4,
                        [](char c) { return c >= '0' && c <= '7'; })) {
            // For \040 this gives 0 | 4 << 3 | 0 = 32, a blank.
            text.push_back(static_cast<char>(((field[i + 1] - '0') << 6) |
                                             ((field[i + 2] - '0') << 3) | (field[i + 3] - '0')));
            i += 3;
        } else {
            text.push_back(field[i]);
        }
    }
    return text;
}

// The n-th field of a line separated by blanks or tabs; empty when missing.
std::string_view field(std::string_view line, int n) {
    std::size_t at = 0;
    for (int i = 0;; ++i) {
        at = line.find_first_not_of(" \t", at);
        if (at == std::string_view::npos) return {};
        std::size_t end = line.find_first_of(" \t", at);
        if (end == std::string_view::npos) end = line.size();
        if (i == n) return line.substr(at, end - at);
        at = end;
    }
}

}  // namespace

DriveList parseMounts(std::string_view mountsText, std::string_view currentDirectory) {
    std::vector<std::string> others;
    while (!mountsText.empty()) {
        std::size_t end = mountsText.find('\n');
        std::string_view line = mountsText.substr(0, end);
        mountsText.remove_prefix(end == std::string_view::npos ? mountsText.size() : end + 1);
        std::string_view type = field(line, 2);
        if (type.empty()) continue;
        // Decoded only after the line is split, so an escaped blank in a mount point cannot end
        // the field early.
        std::string mountPoint = decodeOctal(field(line, 1));
        if (mountPoint.empty() || mountPoint.front() != '/' || mountPoint == "/") continue;
        if (isListed(type, mountPoint)) others.push_back(std::move(mountPoint));
    }
    // unique drops only equal neighbours, so the sort has to come first.
    std::sort(others.begin(), others.end());
    others.erase(std::unique(others.begin(), others.end()), others.end());

    // The root always exists, mounted or not (in a chroot, say).
    DriveList drives;
    drives.mountPoints.push_back("/");
    drives.mountPoints.insert(drives.mountPoints.end(), others.begin(), others.end());
    std::size_t longest = 0;
    for (std::size_t i = 0; i < drives.mountPoints.size(); ++i) {
        const std::string& point = drives.mountPoints[i];
        // For /home/a with "/" and "/home" listed, the lengths 1 and then 5 win, so "/home" is
        // current. When nothing matches, as with an empty directory, entry 0 stays.
        if (isUnder(currentDirectory, point) && point.size() > longest) {
            longest = point.size();
            drives.current = static_cast<int>(i);
        }
    }
    return drives;
}

DriveList listDrives() {
    std::vector<uint8_t> bytes;
    // When this fails the text is empty and the list holds just "/".
    readFile("/proc/self/mounts", bytes);
    const std::string text(bytes.begin(), bytes.end());
    return parseMounts(text, currentDirectory());
}

}  // namespace platform
