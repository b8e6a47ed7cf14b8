/*
 * Supplies the starting settings and answers mailer questions by searching the free-text mailer
 * type, ignoring case.
 */
#include "settings/config.h"

#include "platform/text.h"

namespace settings {

const char* const kBuiltInSysopName = "Point Operator";
const char* const kBuiltInAddress = "2:240/5.3";

Config defaultConfig() {
    Config config;
    config.sysopName = kBuiltInSysopName;
    config.ownAddress = kBuiltInAddress;
    return config;
}

bool usesOutbound(const Config& config) {
    return platform::containsNoCase(config.mailerType, "binkd");
}

bool rescanCommandDue(const Config& config) {
    // "binkd" does not contain "Binkley", so it needs the second test.
    return config.rescanEnabled != 0 &&
           (platform::containsNoCase(config.mailerType, "Binkley") || usesOutbound(config));
}

}  // namespace settings
