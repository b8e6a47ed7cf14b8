/*
 * Tells the operator on the plain terminal why a child program did not start, picking the text by
 * the run status, and returns after a key so that it can be read.
 */
#include "ui/start_failure.h"

#include <string>

#include "platform/speaker.h"
#include "ui/keys.h"
#include "ui/screen.h"

namespace ui {

void reportStartFailure(const platform::RunResult& result, std::string_view notFoundName) {
    platform::beep();
    switch (result.status) {
        case platform::RunStatus::NotFound:
            writePlain("can't find " + std::string(notFoundName) + "\n");
            break;
        case platform::RunStatus::NoMemory:
            writePlain("\n\n\tNot enough memory for dos-shell\n");
            break;
        // Each status without its own text ends here, even a success, so callers check for failure
        // first.
        default:
            writePlain("error #" + std::to_string(result.error) + " executing system command\n");
            break;
    }
    readKey();
}

}  // namespace ui
