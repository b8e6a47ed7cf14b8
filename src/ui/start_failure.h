// What the operator sees on the plain terminal when the command interpreter
// could not be started, for the shell and the mailer's rescan command alike.
#pragma once

#include <string_view>

#include "platform/process.h"

namespace ui {

// Beeps, prints "can't find <name>", the memory text or the error number on
// the plain terminal, and waits for a key. Call while the screen is suspended.
void reportStartFailure(const platform::RunResult& result, std::string_view notFoundName);

}  // namespace ui
