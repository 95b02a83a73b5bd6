// Key lookup and appending in the keyed collection, the container under every widget tree,
// resource list and param set.
#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "engine/foundation/collection.h"

namespace {

std::vector<std::string> MakeKeys(int count)
{
    std::vector<std::string> keys;
    keys.reserve(static_cast<std::size_t>(count));
    // The multiplier scatters the numbers without repeating one: 1000003 is prime, so different i
    // below it give different keys. i = 1 gives widget_7919, and i = 127 wraps from 1005713 to
    // widget_5710. The product must fit an int, which holds up to i = 271181.
    for (int i = 0; i < count; ++i) keys.push_back("widget_" + std::to_string(i * 7919 % 1000003));
    return keys;
}

void LookupByKey(benchmark::State& state)
{
    const int count = static_cast<int>(state.range(0));
    const std::vector<std::string> keys = MakeKeys(count);
    glint::TStringCollection collection;
    for (const std::string& key : keys) collection.Add(key, false, key);
    // Looked up in another case than stored, as data does.
    std::vector<std::string> probes;
    for (const std::string& key : keys) probes.push_back(glint::UpperAscii(key));
    std::size_t i = 0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(collection.IndexOf(probes[i]));
        // Probes go round in insertion order; a compare and reset costs less in the timed loop
        // than a modulo.
        if (++i == probes.size()) i = 0;
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(LookupByKey)->Arg(1000)->Arg(100000);

void AppendKeys(benchmark::State& state)
{
    const int count = static_cast<int>(state.range(0));
    const std::vector<std::string> keys = MakeKeys(count);
    for (auto _ : state) {
        // Made afresh in each iteration, so the time covers growth from empty and the destruction
        // too.
        glint::TStringCollection collection;
        for (const std::string& key : keys) collection.Add(key, false, key);
        benchmark::DoNotOptimize(collection.GetCount());
    }
    state.SetItemsProcessed(state.iterations() * count);
}
BENCHMARK(AppendKeys)->Arg(1000)->Arg(100000);

} // namespace
