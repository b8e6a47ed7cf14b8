/*
 * Checks which settings file is read and which is written, without touching the disk: the facts
 * are plain values, and a lambda over a set of paths answers whether a file exists. locateSettings
 * tries the option, the VARO_SYS value, the user's file, the system's and the program's, and falls
 * back to a path for a first run. Read and write paths are compared separately because the
 * system's file is read while saves go elsewhere. The last test covers the names of files kept
 * beside the settings.
 */
#include "settings/settings_location.h"

#include <gtest/gtest.h>

#include <set>
#include <string>

namespace {

using settings::SettingsSource;

// The facts of a user "ann" whose program lies in /opt/varo; `present`
// lists the files that are there.
settings::SettingsFacts factsWith(std::set<std::string> present) {
    // The option, the VARO_SYS value and the XDG directory are not set here; a test that needs
    // them fills them in afterwards.
    settings::SettingsFacts facts;
    facts.home = "/home/ann";
    facts.programPath = "/opt/varo/varo";
    // Captures the set by value, since the lambda lives on in the returned facts after the
    // parameter is gone.
    facts.exists = [present](const std::string& path) { return present.count(path) > 0; };
    return facts;
}

constexpr const char* kUser = "/home/ann/.config/varo/VARO.SYS";
constexpr const char* kSystem = "/etc/varo/VARO.SYS";
// Built from the program's own path, so the name is "varo.SYS" in lower case, not "VARO.SYS" as in
// the two paths above.
constexpr const char* kProgram = "/opt/varo/varo.SYS";

TEST(SettingsLocation, EachSourceInItsOrder) {
    struct Case {
        const char* what;
        std::optional<std::string> option;
        std::optional<std::string> varoSys;
        std::set<std::string> present;
        std::string readPath;
        SettingsSource source;
    };
    const std::set<std::string> all = {kUser, kSystem, kProgram};
    // The option and the VARO_SYS value win without a check that the file exists: neither
    // "/srv/new.SYS" nor "/x/VARO.SYS" is in `all`. From the user's file on, a place counts only
    // if its file is present, so each later case takes one more path away.
    const Case cases[] = {
        {"option before all", "/srv/fido/my.SYS", "/x/VARO.SYS", all, "/srv/fido/my.SYS",
         SettingsSource::Option},
        {"option not there yet", "/srv/new.SYS", std::nullopt, all, "/srv/new.SYS",
         SettingsSource::Option},
        {"VARO_SYS next", std::nullopt, "/x/VARO.SYS", all, "/x/VARO.SYS",
         SettingsSource::Environment},
        {"empty option and VARO_SYS count as unset", "", "", all, kUser, SettingsSource::User},
        {"user file before the system's", std::nullopt, std::nullopt, all, kUser,
         SettingsSource::User},
        {"system file before the program's",
         std::nullopt,
         std::nullopt,
         {kSystem, kProgram},
         kSystem,
         SettingsSource::System},
        {"program file last",
         std::nullopt,
         std::nullopt,
         {kProgram},
         kProgram,
         SettingsSource::Program},
        {"none: the user's file is made",
         std::nullopt,
         std::nullopt,
         {},
         kUser,
         SettingsSource::FirstRun},
    };
    for (const Case& c : cases) {
        settings::SettingsFacts facts = factsWith(c.present);
        facts.option = c.option;
        facts.varoSys = c.varoSys;
        const settings::SettingsLocation where = settings::locateSettings(facts);
        EXPECT_EQ(where.readPath, c.readPath) << c.what;
        EXPECT_EQ(where.source, c.source) << c.what;
        // Only the system's file is read without being written.
        const std::string written = c.source == SettingsSource::System ? kUser : c.readPath;
        EXPECT_EQ(where.writePath, written) << c.what;
    }
}

// Follows one user over two starts: the first save goes to the user's own path, and that file then
// hides the system's.
TEST(SettingsLocation, TheSystemFileIsReadAndTheUsersWritten) {
    settings::SettingsFacts facts = factsWith({kSystem});
    settings::SettingsLocation where = settings::locateSettings(facts);
    EXPECT_EQ(where.readPath, kSystem);
    EXPECT_EQ(where.writePath, kUser);

    // Once the first save has made the user's file, it is read from then on.
    facts = factsWith({kSystem, kUser});
    where = settings::locateSettings(facts);
    EXPECT_EQ(where.source, SettingsSource::User);
    EXPECT_EQ(where.readPath, kUser);
    EXPECT_EQ(where.writePath, kUser);
}

TEST(SettingsLocation, XdgConfigHome) {
    // With no file present the first-run path is returned, which shows the user path that was
    // built.
    settings::SettingsFacts facts = factsWith({});
    facts.xdgConfigHome = "/data/ann/config";
    EXPECT_EQ(settings::locateSettings(facts).readPath, "/data/ann/config/varo/VARO.SYS");
    // A trailing slash must not lead to a double one in the result.
    facts.xdgConfigHome = "/data/ann/config/";
    EXPECT_EQ(settings::locateSettings(facts).readPath, "/data/ann/config/varo/VARO.SYS");
    // A relative value is not a place: the home's .config is used.
    facts.xdgConfigHome = "config";
    EXPECT_EQ(settings::locateSettings(facts).readPath, kUser);
    facts.xdgConfigHome = "";
    EXPECT_EQ(settings::locateSettings(facts).readPath, kUser);
}

// A missing home and an empty one are treated alike: no user path can be built, so the program's
// path takes its place for writing, even when the system's file is the one read.
TEST(SettingsLocation, WithoutAHomeTheProgramsFileIsMade) {
    settings::SettingsFacts facts = factsWith({});
    facts.home.reset();
    settings::SettingsLocation where = settings::locateSettings(facts);
    EXPECT_EQ(where.source, SettingsSource::FirstRun);
    EXPECT_EQ(where.writePath, kProgram);

    facts = factsWith({kSystem});
    facts.home = "";
    where = settings::locateSettings(facts);
    EXPECT_EQ(where.readPath, kSystem);
    EXPECT_EQ(where.writePath, kProgram);
}

TEST(SettingsLocation, AProgramPathEndingInExe) {
    settings::SettingsFacts facts = factsWith({"/opt/varo/varo.SYS"});
    facts.home.reset();
    // The ".EXE" ending is replaced, not kept: the result is "varo.SYS", not "varo.EXE.SYS".
    facts.programPath = "/opt/varo/varo.EXE";
    EXPECT_EQ(settings::locateSettings(facts).readPath, "/opt/varo/varo.SYS");
    // No program path known: no ".SYS" on its own is ever looked at.
    facts.programPath.clear();
    // Answers yes for ".SYS" alone, the name that an empty program path plus the ending would
    // give. With no home either, nothing is left to choose and the path stays empty.
    facts.exists = [](const std::string& path) { return path == ".SYS"; };
    EXPECT_EQ(settings::locateSettings(facts).readPath, "");
}

// A final ".SYS", in upper or lower case, gives way to the new ending; otherwise the ending is
// appended. In "a.SYS.bak" the ".SYS" is not at the end, so the whole name stays.
TEST(SettingsLocation, CompanionFiles) {
    EXPECT_EQ(settings::companionPath(kUser, ".MSG"), "/home/ann/.config/varo/VARO.MSG");
    EXPECT_EQ(settings::companionPath("/opt/varo/varo.sys", ".LOG"), "/opt/varo/varo.LOG");
    EXPECT_EQ(settings::companionPath("/srv/fido/settings", ".LOG"), "/srv/fido/settings.LOG");
    EXPECT_EQ(settings::companionPath("a.SYS.bak", ".MSG"), "a.SYS.bak.MSG");
}

}  // namespace
