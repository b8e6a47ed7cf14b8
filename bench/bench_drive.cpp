// The driver of scripts/bench.sh: it writes the lists the goals are timed
// on, runs exactly the code the screens run (on the headless screen) as one
// process per job, and times whole processes in turns, so that VARO and the
// standard tools it is set beside pay the same start and the same load.
//
//   bench_drive list KIND LINES PATH [SEED]  a filelist: KIND "generated"
//                                     (long uniform lines) or "real" (lines
//                                     mostly 30 to 60 bytes, about 3% over
//                                     119, continuation lines that start with
//                                     blanks, some areas without a size column)
//   bench_drive userlist LINES DIR    FIDOUSER.LST sorted by name; its last line
//                                     has the address 2:4321/17
//   bench_drive settings SYS USERDIR NETMAILDIR   a VARO.SYS for the command line
//   bench_drive load LIST             the viewer's load on the headless screen
//   bench_drive search LIST TEXT      the load, then the F2 search from line 1
//   bench_drive scan NAME LIST...     the full scan (F5) of the lists, answered no
//   bench_drive index SYS             the user-list index rebuilt, as after a setup save
//   bench_drive rounds N CMD... -- CMD... [-- ...]
//                                     runs the commands in turns, N rounds, and
//                                     prints one line per round: the wall time of
//                                     each command in milliseconds. Every command
//                                     runs with LC_ALL=C and its output thrown away;
//                                     one that fails (a signal, an exit code above
//                                     1) is given as -1.
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "filelist/line_index.h"
#include "filelist/list_scan.h"
#include "platform/files.h"
#include "platform/text.h"
#include "settings/config.h"
#include "settings/settings_file.h"
#include "ui/headless_backend.h"
#include "ui/keys.h"
#include "ui/screen.h"
#include "ui/window.h"
#include "userlist/userlist_index.h"

extern char** environ;

namespace {

// Nothing is typed while a job runs; a question is answered no.
class NoKeys : public ui::HeadlessBackend {
public:
    ui::Key readKey(int timeoutMs) override { return timeoutMs >= 0 ? ui::key::kNone : 'N'; }
};

const char* const kWords[] = {"utility", "nodelist", "mailer", "tosser",  "editor", "update",
                              "archive", "door",     "game",   "viewer",  "BBS",    "packer",
                              "for",     "the",      "and",    "with",    "new",    "fast"};
const char* const kExtensions[] = {"ZIP", "ARJ", "LZH", "TXT", "EXE", "RAR"};

// A name of up to eight characters, the same for the same number.
std::string nameOf(uint32_t number) {
    static const char kChars[] = "0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZ";
    uint32_t value = number * 2654435761u;
    std::string name(1, kChars[10 + value % 26]);
    const int length = 3 + static_cast<int>(value >> 8) % 6;
    for (int i = 1; i < length; ++i, number /= 36) name += kChars[number % 36];
    return name;
}

std::string words(std::mt19937& random, std::size_t atLeast) {
    std::string text;
    while (text.size() < atLeast) {
        if (!text.empty()) text += ' ';
        text += kWords[random() % std::size(kWords)];
    }
    return text;
}

// Entry numbers from `first`: the comparison's new list starts later than
// its old one, so that a tenth of its names are new.
int writeFilelist(const std::string& kind, long lines, const std::string& path, uint32_t first) {
    std::FILE* out = std::fopen(path.c_str(), "wb");
    if (out == nullptr) return 1;
    std::mt19937 random(1993);
    const bool real = kind == "real";
    uint32_t number = first;
    bool sizes = true;
    for (long i = 0; i < lines; ++i) {
        std::string line;
        if (i % 500 == 0) {
            line = "Area " + std::to_string(i / 500) + ": Utilities and other programs";
            sizes = !real || random() % 4 != 0;  // some areas list no sizes
        } else if (!real) {
            if (i % 7 == 3) {
                line = std::string(31, ' ') + "| continued: version " + std::to_string(i % 97) +
                       ", freeware for everyone";
            } else {
                char text[160];
                std::snprintf(text, sizeof text,
                              "FILE%04u.ZIP %8u  03-14-95  A file of some other system, number %ld",
                              number % 10000, number % 9973 * 97, i);
                line = text;
                ++number;
            }
        } else if (random() % 6 == 0) {
            line = std::string(13 + random() % 20, ' ') + words(random, 12 + random() % 30);
        } else {
            std::string name = nameOf(number) + "." + kExtensions[number % 6];
            ++number;
            name.resize(13, ' ');
            if (sizes) name += std::to_string(1000 + random() % 900000) + " ";
            const bool longLine = random() % 33 == 0;
            line = name + words(random, longLine ? 120 + random() % 120 : 10 + random() % 26);
        }
        line += "\r\n";
        std::fwrite(line.data(), 1, line.size(), out);
    }
    return std::fclose(out) == 0 ? 0 : 1;
}

int writeUserlist(long lines, const std::string& dir) {
    std::mt19937 random(1995);
    std::vector<std::string> names;
    for (long i = 0; i < lines - 1; ++i) {
        names.push_back(nameOf(static_cast<uint32_t>(i)) + ", " +
                        nameOf(static_cast<uint32_t>(random())));
    }
    std::sort(names.begin(), names.end(), [](const std::string& a, const std::string& b) {
        return platform::toUpperAscii(a) < platform::toUpperAscii(b);
    });
    names.push_back("Zzyzx, Last");
    std::FILE* out = std::fopen((dir + "/FIDOUSER.LST").c_str(), "wb");
    if (out == nullptr) return 1;
    for (std::size_t i = 0; i < names.size(); ++i) {
        std::string address = i + 1 == names.size()
                                  ? std::string("2:4321/17")
                                  : std::to_string(1 + random() % 4) + ":" +
                                        std::to_string(100 + random() % 900) + "/" +
                                        std::to_string(random() % 1000);
        std::string line = names[i].substr(0, 40);
        line.resize(40, ' ');
        line += std::string(20 - address.size(), ' ') + address + "\r\n";
        std::fwrite(line.data(), 1, line.size(), out);
    }
    return std::fclose(out) == 0 ? 0 : 1;
}

int writeSettings(const std::string& sys, const std::string& userDir, const std::string& netmail) {
    settings::Settings settings;
    settings.path = sys;
    settings::Config& c = settings.config;
    c.sysopName = "Bench Sysop";
    c.ownAddress = "2:240/1";
    c.netmailPath = netmail;
    c.systemPath = netmail;
    c.userlistPath = userDir;
    c.mailerType = "Frontdoor";
    return settings::writeSettingsWith(settings, {}) ? 0 : 1;
}

bool load(filelist::LineIndex& index, const std::string& path) {
    ui::WindowId window = ui::kNoWindow;
    return filelist::loadLineIndex(path, index, window);
}

// As the viewer's search: the thumb moved and the screen presented as it goes.
int search(const std::string& path, const std::string& text) {
    filelist::LineIndex index;
    if (!load(index, path)) return 1;
    const ui::LayerId thumb = ui::addLayer(1, 78, 20, 1, ui::Cell{0xB0, 0x03});
    const int64_t found = filelist::findLineWith(index, 1, text, [thumb](int64_t line) {
        ui::editLayer(thumb).at(static_cast<int>(line % 18) + 1, 0) = ui::Cell{0xB2, 0x0C};
        ui::presentThrottled();
    });
    std::printf("%lld\n", static_cast<long long>(found));
    return 0;
}

int scan(const std::string& name, const std::vector<std::string>& lists) {
    settings::Config config = settings::defaultConfig();
    for (std::size_t i = 0; i < lists.size() && i < settings::kFilelistSlots; ++i) {
        config.filelists[i] = {lists[i], "LIST" + std::to_string(i)};
    }
    return filelist::scanOtherLists(filelist::ScanMode::FullScan, name, config, "") ? 1 : 0;
}

int rebuildIndex(const std::string& sys) {
    settings::Settings settings;
    settings.path = sys;
    if (settings::readSettings(settings) != settings::SettingsRead::Read) return 1;
    settings.config.userlistStamp = 0;  // as after a setup save
    userlist::UserList users;
    userlist::buildUserlistIndex(settings, users);
    return users.disabled ? 1 : 0;
}

double runMs(const std::vector<char*>& argv) {
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    const auto start = std::chrono::steady_clock::now();
    pid_t child = 0;
    int status = 1;
    if (posix_spawnp(&child, argv[0], &actions, nullptr, argv.data(), environ) == 0) {
        waitpid(child, &status, 0);
    }
    const double ms =
        std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
    posix_spawn_file_actions_destroy(&actions);
    // grep -c says 1 when it counts nothing; a signal or another code is a failure.
    const bool ran = WIFEXITED(status) && WEXITSTATUS(status) <= 1;
    return ran ? ms : -1;
}

int rounds(int count, char** words, int size) {
    std::vector<std::vector<char*>> commands(1);
    for (int i = 0; i < size; ++i) {
        if (std::strcmp(words[i], "--") == 0) {
            commands.emplace_back();
        } else {
            commands.back().push_back(words[i]);
        }
    }
    for (auto& command : commands) command.push_back(nullptr);
    setenv("LC_ALL", "C", 1);
    for (auto& command : commands) runMs(command);  // warm: every file in the cache
    for (int round = 0; round < count; ++round) {
        for (std::size_t i = 0; i < commands.size(); ++i) {
            // Each round starts with another command, so that none always
            // follows the same one.
            const std::size_t at = (i + static_cast<std::size_t>(round)) % commands.size();
            std::printf("%s%zu=%.3f", i == 0 ? "" : " ", at, runMs(commands[at]));
        }
        std::printf("\n");
    }
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    const std::string mode = argc > 1 ? argv[1] : "";
    if (mode == "rounds" && argc > 3) return rounds(std::atoi(argv[2]), argv + 3, argc - 3);
    if (mode == "list" && argc >= 5) {
        return writeFilelist(argv[2], std::atol(argv[3]), argv[4],
                             argc > 5 ? static_cast<uint32_t>(std::atol(argv[5])) : 0);
    }
    if (mode == "userlist" && argc == 4) return writeUserlist(std::atol(argv[2]), argv[3]);
    if (mode == "settings" && argc == 5) return writeSettings(argv[2], argv[3], argv[4]);
    NoKeys screen;
    ui::initScreen(screen);
    if (mode == "load" && argc == 3) {
        filelist::LineIndex index;
        if (!load(index, argv[2])) return 1;
        std::printf("%lld\n", static_cast<long long>(index.lineCount));
        return 0;
    }
    if (mode == "search" && argc == 4) return search(argv[2], argv[3]);
    if (mode == "scan" && argc >= 4) return scan(argv[2], std::vector<std::string>(argv + 3, argv + argc));
    if (mode == "index" && argc == 3) return rebuildIndex(argv[2]);
    std::fprintf(stderr, "usage: see the head of bench/bench_drive.cpp\n");
    return 2;
}
