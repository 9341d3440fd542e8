// copylib_libc_probe: times the C library's own memcpy, memmove and memset,
// as this process's dynamic loader bound them (GLIBC_TUNABLES is read when
// the process starts, so each alternative of `copylib_tune --libc` is one
// run of this program). No copy of the project's own is timed here.
//
// Usage: copylib_libc_probe [--outermost-cache=BYTES] [--bytes-per-timing=BYTES] CASE...
// CASE: FUNCTION:SIZE:PLACEMENT (memcpy:4096:64, memset:67108864:walk).
// Standard output: one line a case, "FUNCTION SIZE PLACEMENT TICKS", TICKS
// the time-stamp ticks per call, the median of three timings. Exit status 0;
// 1 when the memory cannot be had; 2 on a usage error.
#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <memory>
#include <new>
#include <optional>
#include <string>
#include <vector>

#include "driver/read_timestamp.h"
#include "measure/memory/block_memory.h"
#include "tools/tune/copy_pool.h"
#include "tools/tune/libc/probe_cases.h"
#include "tools/tune/libc/tunables_list.h"

namespace {

constexpr const char *usage =
    "usage: copylib_libc_probe [--outermost-cache=BYTES] [--bytes-per-timing=BYTES] FUNCTION:SIZE:PLACEMENT...\n";

// Called through pointers the compiler cannot see through, so that every
// call is the library's own, bound by the loader, never an inline copy.
void *(*volatile library_memcpy)(void *, const void *, std::size_t) = std::memcpy;
void *(*volatile library_memmove)(void *, const void *, std::size_t) = std::memmove;
void *(*volatile library_memset)(void *, int, std::size_t) = std::memset;

struct ProbeOptions {
    std::uint64_t outermost_cache = 32 * 1024 * 1024;
    std::uint64_t bytes_per_timing = 1024 * 1024;
    std::vector<ProbeCase> cases;
};

std::optional<ProbeOptions> parse_options(int argc, char **argv)
{
    ProbeOptions options;
    for (int i = 1; i < argc; ++i) {
        const std::string argument = argv[i];
        std::uint64_t *field = nullptr;
        std::size_t prefix = 0;
        for (const auto &[name, bytes] : {std::pair{"--outermost-cache=", &options.outermost_cache},
                                          std::pair{"--bytes-per-timing=", &options.bytes_per_timing}})
            if (argument.starts_with(name)) field = bytes, prefix = std::strlen(name);
        if (field != nullptr) {
            const std::optional<std::uint64_t> value = parse_tunable_number(argument.substr(prefix));
            if (!value || *value == 0) return std::nullopt;
            *field = *value;
            continue;
        }
        const std::optional<ProbeCase> probe_case = parse_probe_case(argument);
        if (!probe_case) return std::nullopt;
        options.cases.push_back(*probe_case);
    }
    if (options.cases.empty()) return std::nullopt;
    return options;
}

// The same blocks: the source at a page start, the destination `placement`
// bytes past a later page start, with a free page between them.
std::uint64_t same_blocks_bytes(const ProbeCase &probe_case)
{
    return 2 * slot_bytes(probe_case.size) + 2 * 4096;
}

std::uint64_t walk_bytes(const ProbeCase &probe_case, std::uint64_t outermost_cache)
{
    return slots_per_member(probe_case.size, outermost_cache) * slot_bytes(probe_case.size);
}

void call_once(LibcFunction function, unsigned char *destination, const unsigned char *source, std::uint64_t size)
{
    switch (function) {
    case LibcFunction::memcpy: library_memcpy(destination, source, size); break;
    case LibcFunction::memmove: library_memmove(destination, source, size); break;
    case LibcFunction::memset: library_memset(destination, 0x5a, size); break;
    }
}

// Ticks of `calls` calls, each on the next pair of the walk.
std::uint64_t time_walk(const ProbeCase &probe_case, BlockWalk &walk, std::uint64_t calls)
{
    const std::uint64_t start = read_timestamp();
    for (std::uint64_t i = 0; i < calls; ++i) {
        call_once(probe_case.function, walk.destination(), walk.source(), probe_case.size);
        walk.advance();
    }
    return read_timestamp() - start;
}

double median_of_three(const auto &timing)
{
    std::uint64_t ticks[3];
    for (std::uint64_t &each : ticks) each = timing();
    std::sort(ticks, ticks + 3);
    return static_cast<double>(ticks[1]);
}

double ticks_per_call(const ProbeCase &probe_case, unsigned char *pool, const ProbeOptions &options)
{
    if (probe_case.placement == walked) {
        const std::uint64_t slots = slots_per_member(probe_case.size, options.outermost_cache);
        BlockWalk walk(pool, slot_bytes(probe_case.size), slots);
        const std::uint64_t pass = slots / 2;
        const std::uint64_t calls = std::max(pass, options.bytes_per_timing / probe_case.size);
        time_walk(probe_case, walk, pass); // one untimed round over every block
        return median_of_three([&] { return time_walk(probe_case, walk, calls); }) / static_cast<double>(calls);
    }
    const unsigned char *source = pool;
    unsigned char *destination = pool + slot_bytes(probe_case.size) + 4096 + probe_case.placement;
    const std::uint64_t calls = std::max<std::uint64_t>(1, options.bytes_per_timing / probe_case.size);
    call_once(probe_case.function, destination, source, probe_case.size); // into the caches
    return median_of_three([&] {
               const std::uint64_t start = read_timestamp();
               for (std::uint64_t i = 0; i < calls; ++i)
                   call_once(probe_case.function, destination, source, probe_case.size);
               return read_timestamp() - start;
           }) /
           static_cast<double>(calls);
}

} // namespace

int main(int argc, char **argv)
{
    const std::optional<ProbeOptions> options = parse_options(argc, argv);
    if (!options) {
        std::fputs(usage, stderr);
        return 2;
    }
    std::uint64_t bytes = 0;
    for (const ProbeCase &probe_case : options->cases)
        bytes = std::max(bytes, probe_case.placement == walked ? walk_bytes(probe_case, options->outermost_cache)
                                                               : same_blocks_bytes(probe_case));
    std::unique_ptr<BlockMemory> memory;
    try {
        memory = std::make_unique<BlockMemory>(bytes, PageKind::huge);
    } catch (const std::bad_alloc &) {
        std::fprintf(stderr, "copylib_libc_probe: cannot allocate %llu bytes\n", static_cast<unsigned long long>(bytes));
        return 1;
    }
    // Every page written first: no page fault is timed.
    library_memset(memory->data(), 0x33, bytes);
    for (const ProbeCase &probe_case : options->cases)
        std::printf("%s %llu %s %.3f\n", libc_function_name(probe_case.function),
                    static_cast<unsigned long long>(probe_case.size), placement_text(probe_case.placement).c_str(),
                    ticks_per_call(probe_case, memory->data(), *options));
    return 0;
}
