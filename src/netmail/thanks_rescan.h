// The two finishing touches of a request: the thanks text from the template
// beside the settings file, and making the mailer rescan its netmail
// (Frontdoor through the semaphore file, Binkley through a command).
#pragma once

#include <functional>
#include <string>
#include <string_view>

#include "fido/file_request.h"
#include "platform/process.h"
#include "settings/config.h"

namespace netmail {

// What the six template macros stand for.
struct ThanksValues {
    std::string toFirstName;
    std::string toLastName;
    std::string fromFirstName;
    std::string fromLastName;
    std::string toNode;
    std::string fromNode;
};

// "Ann Lee Sample": first name "Ann", last name "Lee Sample"; a one-word
// name has an empty last name.
void splitName(std::string_view name, std::string& first, std::string& last);
// For a request to `target`, from `sysopName` at `own`.
ThanksValues thanksValuesFor(const fido::RequestTarget& target, std::string_view sysopName,
                             const fido::NodeAddress& own);

// Replaces the macros (%TOfirstNAME%, %TOlastNAME%, %FROMfirstNAME%,
// %FROMlastNAME%, %TONODE%, %FROMNODE%, letters in any case) in that order;
// text put in is never searched again.
std::string expandThanksLine(std::string_view line, const ThanksValues& values);

// The settings path with its ".SYS" (any case) turned into ".MSG"; a path
// without it gets ".MSG" appended, so the template is never the settings file.
std::string thanksTemplatePath(std::string_view settingsPath);
// The expanded template at `templatePath` (its name in any case), each line
// ended by CR LF; empty when there is no template.
std::string thanksText(const std::string& templatePath, const ThanksValues& values);

// Creates fdrescan.now in the system directory when the mailer type is
// exactly "Frontdoor", rescan is on and a system path is set; failures are
// silent. The path made, or empty.
std::string touchRescanSemaphore(const settings::Config& config);

// Whether a rescan command runs after a request: rescan on, the mailer not
// "Frontdoor" and a command set.
bool rescanCommandSet(const settings::Config& config);

// How the rescan command ended; nothing ran when none is set.
struct RescanResult {
    bool ran = false;
    platform::RunResult run;
    // Started, but it said it failed: the mailer may not have seen the request.
    bool failed() const { return ran && run.status == platform::RunStatus::Ok && run.exitCode != 0; }
};

// Runs the rescan command through `run` (the screens on the plain terminal,
// the command line directly) when rescanCommandSet.
RescanResult runRescanCommand(const settings::Config& config,
                              const std::function<platform::RunResult(const std::string&)>& run);

// The two lines of the error box of a failed rescan command.
std::string rescanFailure(const RescanResult& result);
std::string rescanRemedy(const settings::Config& config);

}  // namespace netmail
