/*
 * Writes what became of a request to the run's log: the request itself, the files it touched and
 * the rescan command. The functions share no state and only format what they are given. Names and
 * the command go through cp437ToUtf8 first, while file paths are logged as they are.
 */
#include "netmail/request_log.h"

#include <algorithm>
#include <string>

#include "fido/node_address.h"
#include "netmail/outbound_listing.h"
#include "platform/system_error.h"
#include "platform/text.h"
#include "ui/cp437.h"

namespace netmail {

namespace {

// Compares what follows the last dot, in any case, so "00f00011.CLO" counts. With a dot only in a
// directory name, as in "a.b/c", the text compared is "b/c", which matches no extension.
bool isFlowFile(std::string_view path) {
    const std::size_t dot = path.rfind('.');
    if (dot == std::string_view::npos || dot == 0) return false;
    const std::string_view extension = path.substr(dot + 1);
    return std::any_of(std::begin(kFlowExtensions), std::end(kFlowExtensions),
                       [extension](std::string_view flow) {
                           return platform::equalsNoCase(extension, flow);
                       });
}

}  // namespace

void logRequest(platform::Log& log, const fido::FileRequest& request) {
    std::string text = "request " + fido::formatAddress(request.target.address) + " " +
                       ui::cp437ToUtf8(request.target.sysop) + ":";
    for (const fido::RequestedName& name : request.names) {
        text += " " + ui::cp437ToUtf8(name.name);
        if (!name.password.empty()) text += " !***";
    }
    log.write(platform::LogMark::Event, text);
}

void logWritten(platform::Log& log, const WriteResult& result) {
    for (const std::string& file : result.files) {
        // Tested before the extension, so a file that got lines added is logged as such whatever
        // its kind.
        const bool appended = std::find(result.appended.begin(), result.appended.end(), file) !=
                              result.appended.end();
        const char* what = appended ? "appended to " : isFlowFile(file) ? "poll " : "wrote ";
        log.write(platform::LogMark::Event, what + file);
    }
}

void logRescan(platform::Log& log, const settings::Config& config, const RescanResult& result) {
    if (!result.ran) return;
    const std::string command =
        "rescan \"" + ui::cp437ToUtf8(platform::trimmed(config.rescanCommand)) + "\"";
    // The exit code says something only once the command has started, so this case comes first and
    // logs the system's error instead.
    if (result.run.status != platform::RunStatus::Ok) {
        log.write(platform::LogMark::Error,
                  command + ": could not start: " + platform::errorText(result.run.error));
        return;
    }
    log.write(result.run.exitCode == 0 ? platform::LogMark::Event : platform::LogMark::Error,
              command + ": exit status " + std::to_string(result.run.exitCode));
}

}  // namespace netmail
