// The two finishing touches of a request: the thanks text from the template
// beside the settings file, and making the mailer rescan its netmail
// (Frontdoor through the semaphore file, Binkley through a command).
#pragma once

#include <string>
#include <string_view>

#include "netmail/request_writer.h"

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
// For a request to `target`, from the operator of the settings.
ThanksValues thanksValuesFor(const RequestTarget& target);

// Replaces the macros (%TOfirstNAME%, %TOlastNAME%, %FROMfirstNAME%,
// %FROMlastNAME%, %TONODE%, %FROMNODE%, letters in any case) in that order;
// text put in is never searched again.
std::string expandThanksLine(std::string_view line, const ThanksValues& values);

// The settings path with its ".SYS" (any case) turned into ".MSG"; a path
// without it gets ".MSG" appended, so the template is never the settings file.
std::string thanksTemplatePath(std::string_view settingsPath);
// The expanded template, each line ended by CR LF; empty when thanks are
// switched off or there is no template.
std::string thanksText(const ThanksValues& values);

// Creates fdrescan.now in the system directory when the mailer type is
// exactly "Frontdoor", rescan is on and a system path is set; failures are
// silent.
void touchRescanSemaphore();

// Set after each message written; cleared when the rescan command has run.
bool rescanPending();
void markRescanPending();
void resetRescanPending();

// The Binkley rescan: runs the rescan command through the interpreter on the
// plain terminal, when rescan is on, the mailer is not "Frontdoor" and a
// command is set. A command that cannot be started is reported there.
void runRescanCommand();

}  // namespace netmail
