// What the filelist viewer costs on a large list: the load (both passes,
// with the look at the keyboard and the percentage, on the headless screen)
// and an F2 search for a text that only the last line holds.
//
//   cmake --build build --target bench_filelist && build/bench/bench_filelist
//
// The list is the file named by VARO_BENCH_LIST (bench/goals/filelist_view.sh
// writes one and times the standard tools on it too); without it a
// 1,000,000-line list is written to $TMPDIR (else /tmp) and removed at the
// end. Each benchmark keeps its fastest run (best_ms); BM_Load also shows
// how far the load raised the program's resident memory (load_peak_mb)
// against the list's lines. The last lines repeat them for the goal script.
#include <benchmark/benchmark.h>
#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "filelist/line_index.h"
#include "platform/files.h"
#include "ui/headless_backend.h"
#include "ui/screen.h"
#include "ui/window.h"

namespace {

constexpr int kLines = 1'000'000;
constexpr char kNeedle[] = "VARO-BENCH-NEEDLE";

std::string listPath;
bool listWritten = false;
double startRssBytes = 0;
double loadBestMs = 0;
double searchBestMs = 0;
double loadPeakBytes = 0;
double listLines = 0;

double residentBytes() {
    long pages = 0;
    long resident = 0;
    if (std::FILE* statm = std::fopen("/proc/self/statm", "r")) {
        if (std::fscanf(statm, "%ld %ld", &pages, &resident) != 2) resident = 0;
        std::fclose(statm);
    }
    return static_cast<double>(resident) * static_cast<double>(sysconf(_SC_PAGESIZE));
}

double peakResidentBytes() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return static_cast<double>(usage.ru_maxrss) * 1024.0;
}

// FILES.BBS style: headings, entries, continuation lines, blank lines; the
// needle only in the last line.
bool writeList() {
    const char* dir = std::getenv("TMPDIR");
    std::string pattern = std::string(dir != nullptr && *dir ? dir : "/tmp") + "/varo-bench-XXXXXX";
    const int fd = mkstemp(pattern.data());
    if (fd < 0) return false;
    close(fd);
    listPath = pattern;
    listWritten = true;
    platform::BinaryFile list;
    if (!list.open(listPath, platform::OpenMode::Create)) return false;
    char line[160];
    for (int i = 0; i < kLines - 1; ++i) {
        int n = 0;
        if (i % 500 == 0) {
            n = std::snprintf(line, sizeof line, "Area %d: Utilities and other useful programs\r\n",
                              i / 500);
        } else if (i % 7 == 3) {
            n = std::snprintf(line, sizeof line, "%31s| continued: version %d, freeware\r\n", "",
                              i % 97);
        } else if (i % 211 == 0) {
            n = std::snprintf(line, sizeof line, "\r\n");
        } else {
            n = std::snprintf(line, sizeof line,
                              "FILE%04d.ZIP %8d  03-14-95  A file of some other system, %d\r\n",
                              i % 10000, i % 9973 * 97, i);
        }
        if (!list.write(line, static_cast<std::size_t>(n))) return false;
    }
    const int n = std::snprintf(line, sizeof line, "LAST.ZIP  1  03-14-95  %s\r\n", kNeedle);
    return list.write(line, static_cast<std::size_t>(n)) && list.close();
}

bool load(filelist::LineIndex& index) {
    ui::WindowId window = ui::kNoWindow;
    const bool loaded = filelist::loadLineIndex(listPath, index, window);
    if (loaded) ui::closeWindow(window);
    return loaded;
}

using Clock = std::chrono::steady_clock;
double msSince(Clock::time_point start) {
    return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

void BM_Load(benchmark::State& state) {
    double best = 1e300;
    for (auto _ : state) {
        filelist::LineIndex index;
        const auto start = Clock::now();
        if (!load(index)) state.SkipWithError("the list cannot be loaded");
        best = std::min(best, msSince(start));
        listLines = static_cast<double>(index.lineCount);
    }
    loadBestMs = best;
    loadPeakBytes = peakResidentBytes() - startRssBytes;
    state.counters["best_ms"] = best;
    state.counters["lines"] = listLines;
    state.counters["load_peak_mb"] = loadPeakBytes / 1e6;
}

// As the viewer's search: the thumb moved and the screen presented as it goes.
void BM_Search(benchmark::State& state) {
    filelist::LineIndex index;
    if (!load(index)) {
        state.SkipWithError("the list cannot be loaded");
        return;
    }
    const ui::LayerId thumb = ui::addLayer(1, 78, 20, 1, ui::Cell{0xB0, 0x03});
    double best = 1e300;
    for (auto _ : state) {
        const auto start = Clock::now();
        const int64_t found = filelist::findLineWith(index, 1, kNeedle, [thumb](int64_t line) {
            ui::editLayer(thumb).at(static_cast<int>(line % 18) + 1, 0) = ui::Cell{0xB2, 0x0C};
            ui::presentThrottled();
        });
        best = std::min(best, msSince(start));
        if (found != index.lineCount - 2) state.SkipWithError("the last line was not found");
    }
    ui::removeLayer(thumb);
    searchBestMs = best;
    state.counters["best_ms"] = best;
}

BENCHMARK(BM_Load)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(5);
BENCHMARK(BM_Search)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(5);

}  // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    startRssBytes = residentBytes();
    if (const char* given = std::getenv("VARO_BENCH_LIST"); given != nullptr && *given) {
        listPath = given;
    } else if (!writeList()) {
        std::fprintf(stderr, "cannot write the test list in the temporary directory\n");
        return 1;
    }
    ui::HeadlessBackend headless;
    ui::initScreen(headless);
    benchmark::RunSpecifiedBenchmarks();
    std::printf("load_ms %.2f\nsearch_ms %.2f\nload_peak_bytes %.0f\nlines %.0f\n", loadBestMs,
                searchBestMs, loadPeakBytes, listLines);
    if (listWritten) std::remove(listPath.c_str());
    return 0;
}
