/*
 * Turns a mount table into the list of drives and finds the one that holds the working directory.
 * Two tests use fixed tables, the last one the running system.
 */
#include "platform/drives.h"

#include <gtest/gtest.h>

namespace {

using Points = std::vector<std::string>;

// The table mixes file systems to keep with kernel and helper mounts to drop. It also has a blank
// written as octal \040, /mnt/lists mounted twice but expected once, a line without fields, an
// empty line, and a last line without a line end.
constexpr const char* kMounts =
    "sysfs /sys sysfs rw,nosuid 0 0\n"
    "proc /proc proc rw 0 0\n"
    "udev /dev devtmpfs rw 0 0\n"
    "devpts /dev/pts devpts rw 0 0\n"
    "tmpfs /run tmpfs rw 0 0\n"
    "/dev/sda2 /home ext4 rw 0 0\n"
    "/dev/sda1 / ext4 rw 0 0\n"
    "tmpfs /dev/shm tmpfs rw 0 0\n"
    "cgroup2 /sys/fs/cgroup cgroup2 rw 0 0\n"
    "tmpfs /tmp tmpfs rw 0 0\n"
    "/dev/sdb1 /run/media/ann/FIDO\\040CD vfat rw 0 0\n"
    "/dev/loop3 /snap/core/1234 squashfs ro 0 0\n"
    "gvfsd-fuse /run/user/1000/gvfs fuse.gvfsd-fuse rw 0 0\n"
    "server:/lists /mnt/lists nfs4 rw 0 0\n"
    "/dev/sdc1 /mnt/lists nfs4 rw 0 0\n"
    "broken-line-without-fields\n"
    "\n"
    "/dev/sda3 /home/ann/fido ext4 rw 0 0";

TEST(Drives, ParseMountsKeepsRealDataRootFirst) {
    const Points expected = {
        "/", "/home", "/home/ann/fido", "/mnt/lists", "/run/media/ann/FIDO CD", "/tmp"};
    struct Case {
        const char* cwd;
        int current;
    };
    // The current drive is the deepest mount point above the directory, compared by whole path
    // parts: /home/ann/fido/in belongs to 2, while /homework is not under /home and falls back to
    // the root.
    for (const Case& c : {Case{"/", 0}, Case{"/usr/share", 0}, Case{"/home", 1},
                          Case{"/home/ann", 1}, Case{"/home/ann/fido/in", 2}, Case{"/homework", 0},
                          Case{"/run/media/ann/FIDO CD/lists", 4}, Case{"/tmp", 5}}) {
        const platform::DriveList drives = platform::parseMounts(kMounts, c.cwd);
        EXPECT_EQ(drives.mountPoints, expected);
        EXPECT_EQ(drives.current, c.current) << c.cwd;
    }
}

TEST(Drives, RootIsListedEvenWhenNotMounted) {
    const platform::DriveList drives =
        platform::parseMounts("/dev/sda2 /data ext4 rw 0 0\nproc /proc proc rw 0 0\n", "/data/x");
    EXPECT_EQ(drives.mountPoints, (Points{"/", "/data"}));
    EXPECT_EQ(drives.current, 1);
}

// Mounts differ between machines, so only the root in first place and an index within the list are
// checked.
TEST(Drives, ListDrivesOfThisSystem) {
    const platform::DriveList drives = platform::listDrives();
    ASSERT_FALSE(drives.mountPoints.empty());
    EXPECT_EQ(drives.mountPoints[0], "/");
    EXPECT_GE(drives.current, 0);
    EXPECT_LT(drives.current, static_cast<int>(drives.mountPoints.size()));
}

}  // namespace
