// The lines a request leaves in the run's log: what was asked of whom, each
// file written or appended to, and the mailer's rescan with its exit status.
// A password is never written: a name that has one shows "!***".
#pragma once

#include "fido/file_request.h"
#include "netmail/request_writer.h"
#include "netmail/thanks_rescan.h"
#include "platform/log.h"
#include "settings/config.h"

namespace netmail {

// "request 2:240/1 Hanna Hub: NODELIST NODEDIFF !***"
void logRequest(platform::Log& log, const fido::FileRequest& request);
// "wrote <path>" for each file, "appended to <path>" for a ".req" that was
// there already, "poll <path>" for a flow file.
void logWritten(platform::Log& log, const WriteResult& result);
// "rescan "<command>": exit status N" ('!' unless 0), or why it did not
// start; nothing when no command ran.
void logRescan(platform::Log& log, const settings::Config& config, const RescanResult& result);

}  // namespace netmail
