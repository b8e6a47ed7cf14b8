// Permission tests that must also run as root, which CI is: as root the body
// runs in a forked child that has become the user nobody (as `setpriv
// --reuid=nobody --regid=nogroup --clear-groups` would make it), so that file
// permissions bind; as anyone else it runs as it is. A failed expectation in
// the child is printed there and fails the test here.
#pragma once

#include <grp.h>
#include <gtest/gtest.h>
#include <pwd.h>
#include <sys/wait.h>
#include <unistd.h>

#include <initializer_list>
#include <string>

namespace varo_test {

// `reachable`: directories made before the call that nobody must be able to
// use (they are handed to nobody); what the body makes is nobody's anyway.
template <typename Body>
void runWherePermissionsBind(std::initializer_list<std::string> reachable, Body body) {
    if (geteuid() != 0) {
        body();
        return;
    }
    const passwd* nobody = getpwnam("nobody");
    const uid_t uid = nobody ? nobody->pw_uid : 65534;
    const gid_t gid = nobody ? nobody->pw_gid : 65534;
    for (const std::string& path : reachable) ASSERT_EQ(chown(path.c_str(), uid, gid), 0) << path;
    std::fflush(nullptr);
    const pid_t pid = fork();
    if (pid == 0) {
        if (setgroups(0, nullptr) != 0 || setgid(gid) != 0 || setuid(uid) != 0) _exit(3);
        body();
        std::fflush(nullptr);
        _exit(::testing::Test::HasFailure() ? 1 : 0);
    }
    ASSERT_GT(pid, 0);
    int status = 0;
    ASSERT_EQ(waitpid(pid, &status, 0), pid);
    ASSERT_TRUE(WIFEXITED(status)) << "the unprivileged run was killed";
    ASSERT_NE(WEXITSTATUS(status), 3) << "could not become nobody";
    EXPECT_EQ(WEXITSTATUS(status), 0) << "the unprivileged run failed (its report is above)";
}

}  // namespace varo_test
