#pragma once

#include <optional>
#include <string>

namespace platform {

std::optional<std::string> getEnv(const char* name);
// HOME when set and not empty, else the home directory of the password
// entry; nothing when neither is known.
std::optional<std::string> homeDirectory();

// The program's own path, as /proc/self/exe gives it.
std::string executablePath();

}  // namespace platform
