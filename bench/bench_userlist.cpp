// What the user-list index buys. A generated FIDOUSER.LST of 100,000 lines
// in the 60-character layout, sorted by name without regard to case:
//
//   BM_NameLookup     a catchword looked up through the index; its counters
//                     are the bytes it read and the bytes of the run of its
//                     initial letter (goal: no more than the run)
//   BM_WholeListScan  every line piece of the list read and compared with
//                     the catchword, as a search without an index would
//                     (goal: the lookup takes under 1 % of this)
//   BM_IndexRebuild   the index rebuilt from the list and stored in the
//                     settings file, as after a setup save
//   BM_WcLines        `wc -l` of the list (goal: the rebuild at most 1.5x)
//
//   cmake -S . -B build -DVARO_BENCH=ON && cmake --build build --target bench_userlist
//   build/bench/bench_userlist        (bench/goals/userlist.sh compares them)
//
// The list and the settings file are written to a directory under $TMPDIR
// (else /tmp) and removed at the end.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <random>
#include <string>
#include <vector>

#include "platform/directory.h"
#include "platform/files.h"
#include "platform/text.h"
#include "platform/log.h"
#include "settings/config.h"
#include "settings/settings_file.h"
#include "ui/headless_backend.h"
#include "ui/screen.h"
#include "userlist/index_screen.h"
#include "userlist/name_lookup.h"
#include "userlist/userlist_index.h"
#include "spawned_tool.h"

namespace {

constexpr int kLines = 100'000;

std::string workDir;
std::string listPath;
settings::Settings theSettings;
platform::Log noLog;  // a log without a file: the rebuild's line goes nowhere
userlist::UserList users;
std::string catchword;
int64_t runBytes = 0;

std::string syllable(std::mt19937& random) {
    static const char* const kConsonants[] = {"b", "c", "d",  "f",  "g",  "h",  "j",   "k",
                                              "l", "m", "n",  "p",  "r",  "s",  "t",   "v",
                                              "w", "z", "st", "br", "gr", "kl", "sch", "th"};
    static const char* const kVowels[] = {"a", "e", "i", "o", "u", "ei", "au", "ie"};
    return std::string(kConsonants[random() % std::size(kConsonants)]) +
           kVowels[random() % std::size(kVowels)];
}

std::string surname(std::mt19937& random) {
    std::string name(1, static_cast<char>('A' + random() % 26));
    name += syllable(random) + syllable(random);
    if (random() % 3 == 0) name += "er";
    return name;
}

std::vector<std::string> generatedLines() {
    std::mt19937 random(1995);
    std::vector<std::string> names;
    for (int i = 0; i < kLines; ++i) {
        std::string given = surname(random);
        names.push_back(surname(random) + ", " + given);
    }
    std::sort(names.begin(), names.end(), [](const std::string& a, const std::string& b) {
        return platform::toUpperAscii(a) < platform::toUpperAscii(b);
    });
    std::vector<std::string> lines;
    for (const std::string& name : names) {
        char address[24];
        std::snprintf(
            address, sizeof address, "%u:%u/%u.0", static_cast<unsigned>(1 + random() % 4),
            static_cast<unsigned>(100 + random() % 900), static_cast<unsigned>(random() % 1000));
        std::string line = name.substr(0, 40);
        line.resize(40, ' ');
        line += std::string(20 - std::string(address).size(), ' ') + address + "\r\n";
        lines.push_back(line);
    }
    return lines;
}

bool setUp() {
    const char* tmp = std::getenv("TMPDIR");
    std::string pattern = std::string(tmp != nullptr && *tmp ? tmp : "/tmp") + "/varo-bench-XXXXXX";
    if (mkdtemp(pattern.data()) == nullptr) return false;
    workDir = pattern;
    listPath = workDir + "/FIDOUSER.LST";

    const std::vector<std::string> lines = generatedLines();
    std::string bytes;
    int64_t mStart = -1;
    for (const std::string& line : lines) {
        if (line[0] == 'M' && mStart < 0) mStart = static_cast<int64_t>(bytes.size());
        if (line[0] == 'N' && runBytes == 0) runBytes = static_cast<int64_t>(bytes.size()) - mStart;
        bytes += line;
    }
    // A surname from the middle of the run of M.
    const std::string& middle = lines[static_cast<std::size_t>(
        std::find_if(lines.begin(), lines.end(), [](const std::string& l) { return l[0] == 'N'; }) -
        lines.begin() - 1)];
    catchword = middle.substr(0, middle.find(','));
    if (!platform::replaceFile(listPath, std::vector<uint8_t>(bytes.begin(), bytes.end()))) {
        return false;
    }
    theSettings.path = workDir + "/VARO.SYS";
    theSettings.config.userlistPath = workDir;
    return settings::writeSettingsWith(theSettings, {});
}

void BM_NameLookup(benchmark::State& state) {
    int64_t bytesRead = 0;
    std::size_t found = 0;
    for (auto _ : state) {
        const userlist::NameMatches matches =
            userlist::matchNames(users.file, users.index, catchword);
        bytesRead = matches.bytesRead;
        found = matches.lines.size();
        benchmark::DoNotOptimize(found);
    }
    state.counters["bytes_read"] = static_cast<double>(bytesRead);
    state.counters["run_bytes"] = static_cast<double>(runBytes);
    state.counters["matches"] = static_cast<double>(found);
    state.SetLabel(catchword);
}

void BM_WholeListScan(benchmark::State& state) {
    platform::BinaryFile& list = users.file;
    std::string piece;
    for (auto _ : state) {
        int64_t matches = 0;
        list.seek(0);
        while (list.readPiece(piece, userlist::kPieceBytes)) {
            if (platform::equalsNoCase(std::string_view(piece).substr(0, catchword.size()),
                                       catchword)) {
                ++matches;
            }
        }
        benchmark::DoNotOptimize(matches);
    }
}

void BM_IndexRebuild(benchmark::State& state) {
    for (auto _ : state) {
        theSettings.config.userlistStamp = 0;  // as after a setup save
        userlist::buildUserlistIndexOnScreen(theSettings, users, noLog);
    }
}

void BM_WcLines(benchmark::State& state) {
    const char* argv[] = {"wc", "-l", listPath.c_str(), nullptr};
    bench_support::timeSpawnedTool(state, argv);
}

BENCHMARK(BM_NameLookup)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_WholeListScan)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_IndexRebuild)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_WcLines)->Unit(benchmark::kMicrosecond);

}  // namespace

int main(int argc, char** argv) {
    ui::HeadlessBackend screen;
    ui::initScreen(screen);
    if (!setUp()) {
        std::fprintf(stderr, "could not write the list\n");
        return 1;
    }
    userlist::buildUserlistIndexOnScreen(theSettings, users, noLog);
    if (users.disabled) {
        std::fprintf(stderr, "could not open the list\n");
        return 1;
    }
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    users.file.close();
    platform::removeTree(workDir);
    return 0;
}
