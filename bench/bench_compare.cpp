// What the whole filelist comparison costs: the sort of the old list, the
// report of the new files and "differ.txt", over two lists of 200,000 file
// entries each (with headings and continuation lines between), 90% of the
// names shared and in another order. bench/goals/compare.sh sets it beside
// `cut -c1-12 | sort` of both lists and `comm -13`, and measures its memory.
//
//   cmake -S . -B build -DVARO_BENCH=ON && cmake --build build --target bench_compare
//   build/bench/bench_compare                       Google Benchmark over lists in $TMPDIR
//   build/bench/bench_compare --generate DIR        writes DIR/new.lst and DIR/old.lst
//   build/bench/bench_compare --once NEW OLD        one comparison, differ.txt in the
//                                                   current directory
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <numeric>
#include <optional>
#include <random>
#include <string>
#include <string_view>
#include <vector>

#include "compare/filelist_sort.h"
#include "compare/new_files.h"
#include "platform/directory.h"
#include "platform/files.h"
#include "platform/rundir.h"
#include "ui/headless_backend.h"
#include "ui/kit_state.h"

namespace {

constexpr int kEntries = 200'000;
constexpr int kNewNames = kEntries / 10;  // the new list's names the old one lacks

// A distinct name per number, its first character spread over digits and letters.
std::string nameOf(int number) {
    static const char kChars[] = "0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZ";
    static const char* const kExtensions[] = {".ZIP", ".ARJ", ".LZH", ".TXT"};
    std::string name;
    uint32_t value = static_cast<uint32_t>(number) * 2654435761u;
    name += kChars[value % 36];
    for (int i = 0, n = number; i < 6; ++i, n /= 36) name += kChars[n % 36];
    return name + kExtensions[number % 4];
}

// The entries of the numbers in the order given, under headings, every
// third with a continuation line.
bool writeList(const std::string& path, const std::vector<int>& numbers) {
    platform::BinaryFile list;
    if (!list.open(path, platform::OpenMode::Create)) return false;
    char line[160];
    for (std::size_t i = 0; i < numbers.size(); ++i) {
        if (i % 50 == 0) {
            list.write("\r\nArea " + std::to_string(i / 50) + ": Files of some other system\r\n" +
                       std::string(60, '-') + "\r\n");
        }
        const std::string name = nameOf(numbers[i]);
        const int n =
            std::snprintf(line, sizeof line, "%-12s %8d  03-14-95  A file of the area\r\n",
                          name.c_str(), numbers[i] % 9973 * 97);
        list.write(line, static_cast<std::size_t>(n));
        if (i % 3 == 0) list.write("                                  more words about it\r\n");
    }
    return list.close();
}

bool generate(const std::string& directory) {
    std::vector<int> oldNumbers(kEntries);
    std::iota(oldNumbers.begin(), oldNumbers.end(), 0);
    std::vector<int> newNumbers(kEntries);
    std::iota(newNumbers.begin(), newNumbers.end(), kNewNames);
    std::mt19937 random(1993);
    std::shuffle(oldNumbers.begin(), oldNumbers.end(), random);
    std::shuffle(newNumbers.begin(), newNumbers.end(), random);
    return writeList(platform::joinPath(directory, "new.lst"), newNumbers) &&
           writeList(platform::joinPath(directory, "old.lst"), oldNumbers);
}

// One comparison on the headless screen; the key that ends the report is
// scripted (the first is seen while it runs and discarded as typed ahead).
int64_t compareOnce(ui::HeadlessBackend& keys, const std::string& newList,
                    const std::string& oldList) {
    const compare::FailureSink failed = [](std::string_view line1, std::string_view line2) {
        std::fprintf(stderr, "%.*s %.*s\n", static_cast<int>(line1.size()), line1.data(),
                     static_cast<int>(line2.size()), line2.data());
    };
    std::optional<compare::SortedOldList> lists =
        compare::sortOldFilelist(newList, oldList, failed);
    if (!lists) return -1;
    keys.pushKeys({'x', 'x'});
    return compare::reportNewFiles(*lists, failed).value_or(-1);
}

std::string listDirectory;

void BM_Comparison(benchmark::State& state) {
    ui::HeadlessBackend keys;
    ui::resetKit(keys);
    const std::string newList = platform::joinPath(listDirectory, "new.lst");
    const std::string oldList = platform::joinPath(listDirectory, "old.lst");
    for (auto _ : state) {
        const int64_t found = compareOnce(keys, newList, oldList);
        if (found != kNewNames) state.SkipWithError("wrong number of new files");
    }
    platform::removeFile("differ.txt");
}
BENCHMARK(BM_Comparison)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
    if (argc == 3 && std::strcmp(argv[1], "--generate") == 0) return generate(argv[2]) ? 0 : 1;
    if (argc == 4 && std::strcmp(argv[1], "--once") == 0) {
        ui::HeadlessBackend keys;
        ui::resetKit(keys);
        const int64_t found = compareOnce(keys, argv[2], argv[3]);
        std::printf("%lld new files\n", static_cast<long long>(found));
        return found < 0 ? 1 : 0;
    }
    // The lists in a directory of their own; differ.txt lands there too.
    listDirectory = platform::joinPath(platform::runDirectory(), "lists");
    if (!platform::makeDirectory(listDirectory) || !generate(listDirectory) ||
        !platform::changeDirectory(listDirectory)) {
        std::fprintf(stderr, "cannot write the lists in %s\n", listDirectory.c_str());
        return 1;
    }
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    platform::removeRunDirectory();
    return 0;
}
