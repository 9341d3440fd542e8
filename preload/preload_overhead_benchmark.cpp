// What the preload library adds to a copy: its memcpy (recording check,
// overlap comparison, then fast_copy) against fast_copy called directly,
// side by side, in ticks of the time-stamp counter per call. Run it with
// COPYLIB_RECORD_SUMMARY=1 to time the recording's counter as well.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <dlfcn.h>
#include <vector>

#include "copylib/copylib.h"
#include "driver/read_timestamp.h"

namespace {

CopyFunction preload_memcpy()
{
    // Loaded privately: this program's own memcpy stays the C library's.
    void *library = dlopen(COPYLIB_PRELOAD_PATH, RTLD_NOW | RTLD_LOCAL);
    void *function = library != nullptr ? dlsym(library, "memcpy") : nullptr;
    if (function == nullptr) {
        std::fprintf(stderr, "cannot load %s: %s\n", COPYLIB_PRELOAD_PATH, dlerror());
        std::exit(1);
    }
    return reinterpret_cast<CopyFunction>(function);
}

void time_calls(benchmark::State &state, CopyFunction copy)
{
    const auto count = static_cast<std::uint64_t>(state.range(0));
    std::vector<unsigned char> source(count + 64, 1);
    std::vector<unsigned char> destination(count + 64);
    benchmark::DoNotOptimize(copy);
    const std::uint64_t start = read_timestamp();
    for (auto _ : state) {
        benchmark::DoNotOptimize(copy(destination.data(), source.data(), count));
        benchmark::ClobberMemory();
    }
    const std::uint64_t ticks = read_timestamp() - start;
    state.counters["ticks_per_call"] = static_cast<double>(ticks) / static_cast<double>(state.iterations());
}

void register_all()
{
    const CopyFunction interposed = preload_memcpy();
    for (const long count : {8L, 64L, 256L, 4096L}) {
        benchmark::RegisterBenchmark("fast_copy", time_calls, fast_copy)->Arg(count);
        benchmark::RegisterBenchmark("preload_memcpy", time_calls, interposed)->Arg(count);
    }
}

} // namespace

int main(int argc, char **argv)
{
    benchmark::Initialize(&argc, argv);
    register_all();
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
