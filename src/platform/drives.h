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

// Built from the text of /proc/self/mounts; pseudo file systems are left out.
// Nothing on a listed file system is read.
DriveList parseMounts(std::string_view mountsText, std::string_view currentDirectory);
DriveList listDrives();

}  // namespace platform
