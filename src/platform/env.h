#pragma once

#include <optional>
#include <string>

namespace platform {

std::optional<std::string> getEnv(const char* name);
// The program's own path, as /proc/self/exe gives it.
std::string executablePath();

}  // namespace platform
