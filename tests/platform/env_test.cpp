/*
 * Checks reading environment variables, where one set to an empty string must be told apart from
 * one not set, and finding the running program's own absolute path.
 */
#include "platform/env.h"

#include <gtest/gtest.h>

#include <cstdlib>

namespace {

TEST(Env, GetEnv) {
    unsetenv("VARO_TEST_UNSET");
    EXPECT_FALSE(platform::getEnv("VARO_TEST_UNSET"));
    setenv("VARO_TEST_SET", "", 1);
    EXPECT_EQ(platform::getEnv("VARO_TEST_SET"), "");
    unsetenv("VARO_TEST_SET");
}

TEST(Env, ExecutablePathIsThisProgram) {
    const std::string path = platform::executablePath();
    ASSERT_FALSE(path.empty());
    EXPECT_EQ(path.front(), '/');
    EXPECT_NE(path.find("test_platform"), std::string::npos) << path;
}

}  // namespace
