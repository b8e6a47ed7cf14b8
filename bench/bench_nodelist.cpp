// What the nodelist index buys, on generated nodelists of the real shape
// (bench/nodelist_generator.h): argument 1 is about 30,000 nodes in 1,000
// nets, 10 ten times that.
//
//   BM_IndexBuild       the index built from the list's bytes in memory
//   BM_AddressLookup    a node found by its address
//   BM_CatchwordLookup  the user-list lines of a surname, as the name search
//                       of the request target asks for them
//   BM_FirstNameLookup  the first name lookup of a fresh index, which puts
//                       the names in order
//   BM_SysopSearch      a part of a sysop name searched in every entry
//   BM_DiffApply        the nodediff applied to the list in memory
//   BM_Grep             `grep -F -i` of a surname over the list file, the
//                       whole process (goal: a lookup under 1 % of it)
//
//   cmake --build build --target bench_nodelist nodelist_driver
//   build/bench/bench_nodelist     (bench/goals/nodelist.sh compares them,
//                                   and times the driver beside wc and cp)
//
// The lists are written to a directory under $TMPDIR (else /tmp) and
// removed at the end.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <map>
#include <string>
#include <vector>

#include "nodelist/nodelist_diff.h"
#include "nodelist/nodelist_index.h"
#include "nodelist/sysop_lookup.h"
#include "nodelist_generator.h"
#include "platform/directory.h"
#include "platform/files.h"
#include "spawned_tool.h"

namespace {

struct Fixture {
    nodelist_bench::GeneratedLists lists;
    nodelist::NodelistIndex index;
    std::string path;
    std::vector<fido::NodeAddress> addresses;
    std::vector<std::string> surnames;
};

std::string workDir;

const Fixture& fixture(int scale) {
    static std::map<int, Fixture> made;
    auto found = made.find(scale);
    if (found != made.end()) return found->second;
    Fixture& f = made[scale];
    f.lists = nodelist_bench::generateLists(scale);
    f.index = nodelist::NodelistIndex(f.lists.oldList);
    f.path = workDir + "/NODELIST." + std::to_string(scale);
    platform::replaceFile(f.path, std::vector<uint8_t>(f.lists.oldList.begin(), f.lists.oldList.end()));
    for (std::size_t at = 0; at < f.index.size(); at += f.index.size() / 64) {
        f.addresses.push_back(f.index.address(at));
        const std::string sysop(f.index.sysop(at));
        f.surnames.push_back(sysop.substr(sysop.rfind(' ') + 1));
    }
    return f;
}

void BM_IndexBuild(benchmark::State& state) {
    const Fixture& f = fixture(static_cast<int>(state.range(0)));
    for (auto _ : state) {
        nodelist::NodelistIndex index(f.lists.oldList);
        benchmark::DoNotOptimize(index.size());
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * f.lists.oldList.size()));
    state.counters["nodes"] = static_cast<double>(f.index.size());
}

void BM_AddressLookup(benchmark::State& state) {
    const Fixture& f = fixture(static_cast<int>(state.range(0)));
    std::size_t next = 0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(f.index.find(f.addresses[next++ % f.addresses.size()]));
    }
}

void BM_CatchwordLookup(benchmark::State& state) {
    const Fixture& f = fixture(static_cast<int>(state.range(0)));
    std::size_t next = 0;
    std::size_t lines = 0;
    for (auto _ : state) {
        const nodelist::CatchwordMatches found =
            nodelist::matchCatchword(f.index, f.surnames[next++ % f.surnames.size()]);
        lines += found.lines.size();
        benchmark::DoNotOptimize(lines);
    }
    state.counters["lines"] = benchmark::Counter(static_cast<double>(lines), benchmark::Counter::kAvgIterations);
}

void BM_FirstNameLookup(benchmark::State& state) {
    const Fixture& f = fixture(static_cast<int>(state.range(0)));
    for (auto _ : state) {
        state.PauseTiming();
        const nodelist::NodelistIndex index(f.lists.oldList);
        state.ResumeTiming();
        benchmark::DoNotOptimize(nodelist::matchCatchword(index, f.surnames.front()).lines.size());
    }
}

void BM_SysopSearch(benchmark::State& state) {
    const Fixture& f = fixture(static_cast<int>(state.range(0)));
    std::size_t next = 0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(
            f.index.search(nodelist::SearchField::Sysop, f.surnames[next++ % f.surnames.size()]));
    }
}

void BM_DiffApply(benchmark::State& state) {
    const Fixture& f = fixture(static_cast<int>(state.range(0)));
    for (auto _ : state) {
        const nodelist::AppliedDiff applied = nodelist::applyNodediff(f.lists.oldList, f.lists.diff);
        if (applied.fault != nodelist::DiffFault::None) state.SkipWithError("the diff does not fit");
        benchmark::DoNotOptimize(applied.list.size());
    }
}

void BM_Grep(benchmark::State& state) {
    const Fixture& f = fixture(static_cast<int>(state.range(0)));
    const std::string word = f.surnames[f.surnames.size() / 2];
    const char* argv[] = {"grep", "-F", "-i", "--", word.c_str(), f.path.c_str(), nullptr};
    bench_support::timeSpawnedTool(state, argv);
}

BENCHMARK(BM_IndexBuild)->Arg(1)->Arg(10)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_AddressLookup)->Arg(1)->Arg(10)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_CatchwordLookup)->Arg(1)->Arg(10)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_FirstNameLookup)->Arg(1)->Arg(10)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SysopSearch)->Arg(1)->Arg(10)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_DiffApply)->Arg(1)->Arg(10)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Grep)->Arg(1)->Arg(10)->Unit(benchmark::kMicrosecond);

}  // namespace

int main(int argc, char** argv) {
    const char* tmp = std::getenv("TMPDIR");
    std::string pattern = std::string(tmp != nullptr && *tmp ? tmp : "/tmp") + "/varo-bench-XXXXXX";
    if (mkdtemp(pattern.data()) == nullptr) return 1;
    workDir = pattern;
    setenv("LC_ALL", "C", 1);  // grep at its fastest
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    platform::removeTree(workDir);
    return 0;
}
