// Writes the settings file of the demo setup with the program's own
// settings code: varo_demo_settings <settings file> <demo directory>.
#include <cstdio>
#include <string>

#include "platform/files.h"
#include "settings/config.h"
#include "settings/settings_file.h"

int main(int argc, char** argv) {
    if (argc != 3) {
        std::fprintf(stderr, "usage: %s <settings file> <demo directory>\n", argv[0]);
        return 2;
    }
    std::string demo = argv[2];
    // The settings file holds paths of at most 51 characters.
    if (demo.size() + std::string("/lists/HUB240.ZIP").size() > settings::kListPathCap) {
        std::fprintf(stderr,
                     "the demo path %s is too long for VARO.SYS; set VARO_DEMO_DIR to a "
                     "shorter directory\n",
                     argv[2]);
        return 1;
    }
    settings::Config c = settings::defaultConfig();
    c.sysopName = "Demo Operator";
    c.ownAddress = "2:240/5.3";
    c.netmailPath = demo + "/netmail";
    c.systemPath = demo + "/system";
    c.mailerType = "Binkley   ";
    c.baudRate = 9600;
    c.rescanEnabled = 0;
    c.userlistPath = demo + "/nodelist";
    c.filelists[0] = {demo + "/lists/FILES.TXT", "BOSS"};
    c.filelists[1] = {demo + "/lists/HUB240.ZIP", "HUB"};
    c.filelists[2] = {demo + "/lists/NET24.ARJ", "NET24"};
    c.filelists[3] = {demo + "/lists/KOELN.TXT", "KOELN"};
    // The unpackers the README recommends, in the order ARC, ZIP, ZOO, LZH, PAK, ARJ.
    c.packers = {
        {{"nomarch"}, {"unzip -o"}, {"unar -f -D"}, {"lha xfi"}, {"nomarch"}, {"arj e -y"}}};
    if (!platform::replaceFile(argv[1], settings::encodeSettings(c))) {
        std::fprintf(stderr, "could not write %s\n", argv[1]);
        return 1;
    }
    return 0;
}
