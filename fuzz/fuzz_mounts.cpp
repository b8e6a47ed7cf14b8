// The mounts parser of the drive list: any text and any current directory
// give "/" first, every mount point once, the rest in order, and under the
// bar an entry that holds the current directory.
#include <cstdint>
#include <cstdlib>
#include <set>
#include <string>
#include <string_view>

#include "platform/drives.h"

namespace {

// "/" holds everything; "/a" holds "/a" and "/a/b", not "/ab".
bool holds(const std::string& mountPoint, std::string_view directory) {
    if (mountPoint == "/") return true;
    return directory.starts_with(mountPoint) &&
           (directory.size() == mountPoint.size() || directory[mountPoint.size()] == '/');
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
    const std::string_view input(reinterpret_cast<const char*>(data), size);
    // The current directory first, up to a NUL; the mounts text after it.
    const std::size_t split = input.find('\0');
    const std::string_view current =
        split == std::string_view::npos ? std::string_view("/") : input.substr(0, split);
    const std::string_view mounts =
        split == std::string_view::npos ? input : input.substr(split + 1);
    const platform::DriveList drives = platform::parseMounts(mounts, current);
    if (drives.mountPoints.empty() || drives.mountPoints.front() != "/") std::abort();
    const std::set<std::string> once(drives.mountPoints.begin(), drives.mountPoints.end());
    if (once.size() != drives.mountPoints.size()) std::abort();
    for (std::size_t i = 2; i < drives.mountPoints.size(); ++i) {
        if (drives.mountPoints[i - 1] >= drives.mountPoints[i]) std::abort();
    }
    if (drives.current < 0 || drives.current >= static_cast<int>(drives.mountPoints.size())) {
        std::abort();
    }
    const std::string& chosen = drives.mountPoints[drives.current];
    if (!holds(chosen, current)) std::abort();
    // No listed mount point holding the directory is longer than the chosen one.
    for (const std::string& point : drives.mountPoints) {
        if (holds(point, current) && point.size() > chosen.size()) std::abort();
    }
    return 0;
}
