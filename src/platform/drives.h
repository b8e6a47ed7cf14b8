// "Drives" on Linux: the mounted file systems that hold real data.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace platform {

struct DriveList {
    std::vector<std::string> mountPoints;  // "/" first
    int current = 0;                       // entry holding the current directory
};

// Built from the text of /proc/self/mounts: pseudo file systems (proc, sysfs,
// cgroup, devpts, ...) and whatever is mounted inside the system's own trees
// (/proc, /sys, /dev, /run but for /run/media, /snap) are left out; "/" is
// always first, the rest follow sorted, each once. `current` is the entry
// with the longest mount point that holds currentDirectory. Octal escapes
// such as \040 in mount points are decoded. Nothing on a listed file system
// is read, not even with stat.
DriveList parseMounts(std::string_view mountsText, std::string_view currentDirectory);
DriveList listDrives();

}  // namespace platform
