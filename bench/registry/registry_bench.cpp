// A key of many values, as an import writes it and as a listing reads it:
// one batch for all of them, then a walk of RegEnumValueA over one handle
// (what `reg query` does), and a few indexes each through a handle of its
// own (what a script asking value i at a time does). Each run uses a fresh
// QELM_ROOT under the temporary folder.
//
//   registry_bench [benchmark flags]

#include <registry/batch.h>
#include <registry/key.h>

#include <benchmark/benchmark.h>

#include <stdlib.h>

#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

namespace {

using namespace qelm::registry;

constexpr int kValues = 100000;
const KeyPath kBig{HKEY_CURRENT_USER, "Big"};

std::filesystem::path freshRoot() {
    std::string pattern = (std::filesystem::temp_directory_path() / "qelm-bench-registry-XXXXXX").string();
    if (!::mkdtemp(pattern.data()))
        return {};
    ::setenv("QELM_ROOT", pattern.c_str(), 1);
    return pattern;
}

std::vector<KeyContent> bigKey(int values) {
    KeyContent key{kBig, {}};
    for (int i = 0; i < values; ++i) {
        char name[32];
        std::snprintf(name, sizeof name, "value%06d", i);
        key.values.push_back(Value::text(name, "data " + std::to_string(i)));
    }
    return {key};
}

void BM_ImportKeyOfValues(benchmark::State& state) {
    const std::vector<KeyContent> batch = bigKey(static_cast<int>(state.range(0)));
    for (auto _ : state) {
        state.PauseTiming();
        const std::filesystem::path root = freshRoot();
        state.ResumeTiming();
        if (writeBatch(batch) != ERROR_SUCCESS)
            state.SkipWithError(registryFailure().c_str());
        state.PauseTiming();
        std::filesystem::remove_all(root);
        state.ResumeTiming();
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_ImportKeyOfValues)->Arg(kValues)->Unit(benchmark::kMillisecond);

void BM_ListKeyOfValues(benchmark::State& state) {
    const std::filesystem::path root = freshRoot();
    writeBatch(bigKey(static_cast<int>(state.range(0))));
    for (auto _ : state) {
        const std::vector<Value> values = Key::open(kBig).values();
        if (values.size() != static_cast<std::size_t>(state.range(0)))
            state.SkipWithError("the listing lost values");
        benchmark::DoNotOptimize(values.data());
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
    std::filesystem::remove_all(root);
}
BENCHMARK(BM_ListKeyOfValues)->Arg(1000)->Arg(kValues)->Unit(benchmark::kMillisecond);

// Value i through a handle opened for it alone: one row read, as before.
void BM_OneValueByFreshHandle(benchmark::State& state) {
    const std::filesystem::path root = freshRoot();
    writeBatch(bigKey(kValues));
    const auto index = static_cast<DWORD>(state.range(0));
    for (auto _ : state) {
        Key key = Key::open(kBig);
        char name[32];
        DWORD nameSize = sizeof name;
        if (RegEnumValueA(key.handle(), index, name, &nameSize, nullptr, nullptr, nullptr, nullptr) != ERROR_SUCCESS)
            state.SkipWithError("no such value");
    }
    std::filesystem::remove_all(root);
}
BENCHMARK(BM_OneValueByFreshHandle)->Arg(0)->Arg(kValues / 2)->Unit(benchmark::kMicrosecond);

} // namespace

BENCHMARK_MAIN();
