// How the cost of expanding one pattern grows with the number of names it yields.
// Compare the medians of the two sizes of each benchmark, measured side by side:
//   args_bench --benchmark_enable_random_interleaving=true
#include <benchmark/benchmark.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "args/args.h"

namespace {

namespace fs = std::filesystem;

// Random names, so that neither the directory nor the arrival order is sorted.
std::vector<std::string> random_names(std::size_t count)
{
    std::mt19937_64 random(count);
    std::vector<std::string> names;
    for (std::size_t i = 0; i < count; ++i)
        names.push_back("file-" + std::to_string(random()) + ".dat");
    return names;
}

// A scratch directory of empty files, removed when the benchmark ends.
struct file_tree {
    fs::path root;
    explicit file_tree(std::size_t count)
        : root(fs::temp_directory_path() / ("crc24-bench-" + std::to_string(std::random_device{}())))
    {
        fs::create_directory(root);
        for (const auto& name : random_names(count))
            std::ofstream(root / name);
    }
    ~file_tree() { fs::remove_all(root); }
};

const file_tree& tree_of(std::size_t count)
{
    static std::map<std::size_t, std::unique_ptr<file_tree>> trees;
    auto& tree = trees[count];
    if (!tree)
        tree = std::make_unique<file_tree>(count);
    return *tree;
}

// The whole expansion of one pattern: directory search, joining, ordering, the vector.
void BM_ExpandPattern(benchmark::State& state)
{
    const auto count = static_cast<std::size_t>(state.range(0));
    const args::typed_argument pattern = {(tree_of(count).root / "*.dat").string(), true};
    for (auto _ : state) {
        auto expanded = args::_wildcard(pattern);
        // The command keeps its names to the end, so freeing them is not part of the cost.
        state.PauseTiming();
        if (!expanded || expanded->names.size() != count)
            state.SkipWithError("the pattern did not yield every file");
        expanded = {};
        state.ResumeTiming();
    }
    state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations() * count));
}

// Ordering alone: the names of one pattern.
void BM_OrderNames(benchmark::State& state)
{
    const auto names = random_names(static_cast<std::size_t>(state.range(0)));
    std::vector<std::string> ordered;
    for (auto _ : state) {
        state.PauseTiming();
        ordered = names;  // the names of the round before freed too, out of the timing
        state.ResumeTiming();
        args::order_names(ordered);
    }
    state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations() * names.size()));
}

BENCHMARK(BM_ExpandPattern)
    ->Arg(20000)
    ->Arg(100000)
    ->Unit(benchmark::kMillisecond)
    ->Repetitions(9)
    ->ReportAggregatesOnly(true);
BENCHMARK(BM_OrderNames)
    ->Arg(20000)
    ->Arg(100000)
    ->Unit(benchmark::kMillisecond)
    ->Repetitions(9)
    ->ReportAggregatesOnly(true);

}  // namespace

BENCHMARK_MAIN();
