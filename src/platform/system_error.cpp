/*
 * Turns errno values into strerror's text, copied at once into a std::string.
 */
#include "platform/system_error.h"

#include <cerrno>
#include <cstring>

namespace platform {

std::string errorText(int error) { return std::strerror(error); }

std::string lastErrorText() { return errorText(errno); }

}  // namespace platform
