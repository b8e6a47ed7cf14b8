/*
 * Answers questions about the process's surroundings, giving copies, so that results do not depend
 * on storage the C library may reuse.
 */
#include "platform/env.h"

#include <pwd.h>
#include <unistd.h>

#include <cstdlib>
#include <vector>

namespace platform {

std::optional<std::string> getEnv(const char* name) {
    const char* value = std::getenv(name);
    if (value == nullptr) return std::nullopt;
    return std::string(value);
}

std::optional<std::string> homeDirectory() {
    // An empty HOME counts as unset and falls through to the password entry.
    if (std::optional<std::string> home = getEnv("HOME"); home && !home->empty()) return home;
    const passwd* entry = getpwuid(getuid());
    if (entry == nullptr || entry->pw_dir == nullptr || entry->pw_dir[0] == '\0') {
        return std::nullopt;
    }
    return std::string(entry->pw_dir);
}

std::string executablePath() {
    // readlink does not say how long the name is; grow until it fits.
    std::vector<char> buffer(256);
    for (;;) {
        ssize_t length = readlink("/proc/self/exe", buffer.data(), buffer.size());
        if (length < 0) return {};
        // A completely filled buffer may hold a cut name, so a result of 256 in 256 bytes is read
        // again with 512.
        if (static_cast<std::size_t>(length) < buffer.size()) {
            return std::string(buffer.data(), static_cast<std::size_t>(length));
        }
        buffer.resize(buffer.size() * 2);
    }
}

}  // namespace platform
