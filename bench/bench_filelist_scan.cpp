// The full scan (F5) of the viewer's page selection against `grep -c`: ten
// configured filelists of 1,000,000 lines each (FILES.BBS style, about 70 MB
// each) searched for a name that none of them holds, with the look at the
// keyboard and the percentage on the headless backend. The goal: at most
// twice the time of ten `grep -c` runs over the same files.
//
//   BM_FullScan      scanOtherLists(FullScan, "ABSENT.ZIP"), answered no
//   BM_TenGrepCount  `grep -c ABSENT.ZIP` on each of the ten lists
//
//   cmake -S . -B build -DVARO_BENCH=ON && cmake --build build --target bench_filelist_scan
//   build/bench/bench_filelist_scan   (bench/goals/filelist_scan.sh compares them)
//
// The lists are written to a directory under $TMPDIR (else /tmp) and removed
// at the end.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>

#include <cstdio>
#include <cstdlib>
#include <random>
#include <string>
#include <vector>

#include "filelist/list_scan.h"
#include "platform/directory.h"
#include "platform/files.h"
#include "settings/config.h"
#include "ui/headless_backend.h"
#include "ui/screen.h"

extern char** environ;

namespace {

constexpr int kLists = 10;
constexpr int kLinesPerList = 1'000'000;
constexpr char kAbsentName[] = "ABSENT.ZIP";

std::string workDirectory;
std::vector<std::string> listPaths;
settings::Config config = settings::defaultConfig();

// Nothing is typed during the scan; the question is answered no.
class NoKeysDuringScan : public ui::HeadlessBackend {
public:
    ui::Key readKey(int timeoutMs) override { return timeoutMs == 0 ? ui::key::kNone : 'N'; }
};

// A filelist as BBS programs print them: area headings, entries with name,
// size, date and description, and continuation lines of long descriptions.
bool writeList(const std::string& path, unsigned seed) {
    std::mt19937 random(seed);
    static const char* const kWords[] = {"utility", "nodelist", "mailer", "tosser", "editor",
                                         "update",  "archive",  "door",   "game",   "viewer"};
    platform::BinaryFile list;
    if (!list.open(path, platform::OpenMode::Create)) return false;
    char line[160];
    for (int i = 0; i < kLinesPerList; ++i) {
        int n = 0;
        const unsigned kind = random() % 20;
        if (i % 500 == 0) {
            n = std::snprintf(line, sizeof line, "\r\nArea %d: Files of group %u\r\n", i / 500,
                              seed);
            ++i;  // the heading takes two lines
        } else if (kind < 3) {
            n = std::snprintf(line, sizeof line, "%31s| and a further %s for the %s\r\n", "",
                              kWords[random() % 10], kWords[random() % 10]);
        } else {
            n = std::snprintf(
                line, sizeof line, "F%02u%05d.%s %8u  %02u-%02u-9%u  The %s %s, %s\r\n", seed % 100,
                i % 100000, (kind % 2) ? "ZIP" : "ARJ", static_cast<unsigned>(random() % 2000000),
                static_cast<unsigned>(1 + random() % 12), static_cast<unsigned>(1 + random() % 28),
                static_cast<unsigned>(random() % 10), kWords[random() % 10], kWords[random() % 10],
                kWords[random() % 10]);
        }
        if (!list.write(line, static_cast<std::size_t>(n))) return false;
    }
    return list.close();
}

bool prepare() {
    const char* tmp = std::getenv("TMPDIR");
    std::string pattern = std::string(tmp != nullptr && *tmp ? tmp : "/tmp") + "/varo-scan-XXXXXX";
    if (mkdtemp(pattern.data()) == nullptr) return false;
    workDirectory = pattern;
    for (int i = 0; i < kLists; ++i) {
        const std::string path = workDirectory + "/LIST" + std::to_string(i) + ".TXT";
        if (!writeList(path, 11 + i)) return false;
        listPaths.push_back(path);
        config.filelists[i] = {path, "LIST" + std::to_string(i)};
    }
    return true;
}

void BM_FullScan(benchmark::State& state) {
    NoKeysDuringScan backend;
    ui::initScreen(backend);
    for (auto _ : state) {
        benchmark::DoNotOptimize(
            filelist::scanOtherLists(filelist::ScanMode::FullScan, kAbsentName, config, ""));
    }
    ui::resetScreen();
}

void BM_TenGrepCount(benchmark::State& state) {
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    for (auto _ : state) {
        for (const std::string& path : listPaths) {
            const char* argv[] = {"grep", "-c", kAbsentName, path.c_str(), nullptr};
            pid_t child = 0;
            if (posix_spawnp(&child, "grep", &actions, nullptr, const_cast<char**>(argv),
                             environ) != 0) {
                state.SkipWithError("grep could not be run");
                break;
            }
            int status = 0;
            waitpid(child, &status, 0);
        }
    }
    posix_spawn_file_actions_destroy(&actions);
}

BENCHMARK(BM_FullScan)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_TenGrepCount)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    if (!prepare()) {
        std::fprintf(stderr, "could not write the lists under %s\n", workDirectory.c_str());
        if (!workDirectory.empty()) platform::removeTree(workDirectory);
        return 1;
    }
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    platform::removeTree(workDirectory);
    return 0;
}
