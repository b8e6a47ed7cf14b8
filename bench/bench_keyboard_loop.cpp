// What the look at the keyboard and the progress percentage cost a long loop
// over a filelist. The loader, the scan and the comparison read a list in
// large blocks cut into 119-byte line pieces, and between two blocks look at
// the waiting key and write a percentage; this measures that loop over a
// 1,000,000-line list on a real terminal backend (a pseudo terminal whose
// output a thread throws away) against the same loop that only reads the
// pieces. The goal: at most 1.2 times as long.
//
//   cmake -S . -B build -DVARO_BENCH=ON && cmake --build build --target bench_keyboard_loop
//   build/bench/bench_keyboard_loop
//
// BM_ReadOnly and BM_ReadWithKeyboardAndPercentage time each loop alone;
// BM_Ratio runs them in turns ten times and shows the fastest run of each
// (plain_ms, watched_ms) and their ratio, which the last line compares with
// the goal. On a busy machine trust BM_Ratio: both loops meet the same load. The list (about 60 MB)
// is written to $TMPDIR (else /tmp) and removed at the end.
#include <benchmark/benchmark.h>
#include <pty.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "platform/files.h"
#include "platform/input_file.h"
#include "platform/piece_reader.h"
#include "ui/keys.h"
#include "ui/screen.h"
#include "ui/terminal/terminal_backend.h"

namespace {

constexpr int kLines = 1'000'000;
constexpr std::size_t kPieceBytes = 119;
constexpr uint8_t kAttrPercentage = 0x1C;
constexpr double kGoalRatio = 1.2;

std::string listPath;

bool writeList() {
    const char* dir = std::getenv("TMPDIR");
    std::string pattern = std::string(dir != nullptr && *dir ? dir : "/tmp") + "/varo-bench-XXXXXX";
    const int fd = mkstemp(pattern.data());
    if (fd < 0) return false;
    close(fd);
    listPath = pattern;
    platform::BinaryFile list;
    if (!list.open(listPath, platform::OpenMode::Create)) return false;
    char line[128];
    for (int i = 0; i < kLines; ++i) {
        const int n = std::snprintf(line, sizeof line,
                                    "FILE%06d.ZIP  %7d  03-14-95  A file of some other system\r\n",
                                    i, i % 9973 * 97);
        if (!list.write(line, static_cast<std::size_t>(n))) return false;
    }
    return list.close();
}

int64_t readOnly() {
    platform::InputFile list;
    list.open(listPath);
    platform::PieceReader reader(list, kPieceBytes);
    int64_t lines = 0;
    while (reader.readBlock([&lines](const platform::LinePiece&) { ++lines; })) {
    }
    return lines;
}

// As the loader's passes: a look at the keyboard and the percentage of the
// bytes read between two blocks (a block takes far less than 20 ms), the
// screen presented at most 30 times a second.
int64_t readWithKeyboardAndPercentage() {
    platform::InputFile list;
    list.open(listPath);
    const int64_t length = list.length();
    platform::PieceReader reader(list, kPieceBytes);
    int64_t lines = 0;
    const auto count = [&lines](const platform::LinePiece&) { ++lines; };
    for (;;) {
        if (ui::peekKey()) break;  // nothing is typed: never taken
        if (!reader.readBlock(count)) break;
        ui::putText(0, 42, std::to_string(reader.position() * 100 / length), kAttrPercentage);
        ui::presentThrottled();
    }
    ui::present();
    return lines;
}

void BM_ReadOnly(benchmark::State& state) {
    for (auto _ : state) benchmark::DoNotOptimize(readOnly());
}

void BM_ReadWithKeyboardAndPercentage(benchmark::State& state) {
    for (auto _ : state) benchmark::DoNotOptimize(readWithKeyboardAndPercentage());
}

// The two loops in turns, so that both meet the same load of the shared
// machine; the fastest run of each gives the ratio.
void BM_Ratio(benchmark::State& state) {
    using Clock = std::chrono::steady_clock;
    double plainBest = 1e300;
    double watchedBest = 1e300;
    bool plainFirst = true;
    for (auto _ : state) {
        double plain = 0;
        double watched = 0;
        for (int turn = 0; turn < 2; ++turn) {
            const auto start = Clock::now();
            if ((turn == 0) == plainFirst) {
                benchmark::DoNotOptimize(readOnly());
                plain = std::chrono::duration<double>(Clock::now() - start).count();
            } else {
                benchmark::DoNotOptimize(readWithKeyboardAndPercentage());
                watched = std::chrono::duration<double>(Clock::now() - start).count();
            }
        }
        plainFirst = !plainFirst;
        plainBest = std::min(plainBest, plain);
        watchedBest = std::min(watchedBest, watched);
        state.SetIterationTime(plain + watched);
    }
    state.counters["plain_ms"] = plainBest * 1000;
    state.counters["watched_ms"] = watchedBest * 1000;
    state.counters["ratio"] = watchedBest / plainBest;
}

BENCHMARK(BM_ReadOnly)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_ReadWithKeyboardAndPercentage)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_Ratio)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(10);

// The console report, and a last line that says whether the goal is met.
class GoalReporter : public benchmark::ConsoleReporter {
public:
    void ReportRuns(const std::vector<Run>& runs) override {
        for (const Run& run : runs) {
            const auto ratio = run.counters.find("ratio");
            if (ratio != run.counters.end()) ratio_ = ratio->second.value;
        }
        ConsoleReporter::ReportRuns(runs);
    }
    void printGoal() const {
        if (ratio_ <= 0) return;
        std::printf("ratio %.2f (goal at most %.1f): %s\n", ratio_, kGoalRatio,
                    ratio_ <= kGoalRatio ? "met" : "NOT met");
    }

private:
    double ratio_ = 0;
};

}  // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    if (!writeList()) {
        std::fprintf(stderr, "cannot write the test list in the temporary directory\n");
        return 1;
    }
    int master = -1;
    int slave = -1;
    winsize size = {};
    size.ws_row = 25;
    size.ws_col = 80;
    if (openpty(&master, &slave, nullptr, nullptr, &size) != 0) return 1;
    std::thread drain([master] {
        char buffer[65536];
        while (read(master, buffer, sizeof buffer) > 0) {
        }
    });
    int result = 1;
    if (std::unique_ptr<ui::TerminalBackend> terminal =
            ui::TerminalBackend::create(slave, slave, "xterm-256color")) {
        ui::initScreen(*terminal);
        GoalReporter reporter;
        benchmark::RunSpecifiedBenchmarks(&reporter);
        reporter.printGoal();
        result = 0;
    }
    close(slave);
    drain.join();
    close(master);
    std::remove(listPath.c_str());
    return result;
}
