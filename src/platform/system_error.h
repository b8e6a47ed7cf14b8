// The system's own words for why a call failed, for the second line of a box
// or a message on the command line.
#pragma once

#include <string>

namespace platform {

// The text of an errno value ("Permission denied").
std::string errorText(int error);
// The text of errno as it stands: call it right after the failed call.
std::string lastErrorText();

}  // namespace platform
