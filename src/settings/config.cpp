#include "settings/config.h"

namespace settings {

const char* const kBuiltInSysopName = "Point Operator";
const char* const kBuiltInAddress = "2:240/5.3";

namespace {
Config theConfig;
}

Config& config() { return theConfig; }

void resetConfig() {
    theConfig = Config{};
    theConfig.sysopName = kBuiltInSysopName;
    theConfig.ownAddress = kBuiltInAddress;
}

}  // namespace settings
