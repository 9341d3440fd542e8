// The fuzz targets. Each takes one input, checks what the code under test
// promises for it, returns 0, and throws FuzzFinding when a promise is
// broken. The same functions run under libFuzzer (fuzz/libfuzzer_entry.cpp)
// and in the ordinary tests, which replay the seeds and every input that
// ever found a fault (tests/fuzz/).
#pragma once

#include <cstddef>
#include <cstdint>

using FuzzTargetFunction = int (*)(const std::uint8_t *data, std::size_t size);

int fuzz_copy(const std::uint8_t *data, std::size_t size);
int fuzz_threshold_text(const std::uint8_t *data, std::size_t size);
int fuzz_cache_sizes(const std::uint8_t *data, std::size_t size);
int fuzz_distribution(const std::uint8_t *data, std::size_t size);
int fuzz_program_arguments(const std::uint8_t *data, std::size_t size);
int fuzz_record_path(const std::uint8_t *data, std::size_t size);
int fuzz_blocks_overlap(const std::uint8_t *data, std::size_t size);
int fuzz_count_ranges(const std::uint8_t *data, std::size_t size);
int fuzz_move(const std::uint8_t *data, std::size_t size);
int fuzz_set(const std::uint8_t *data, std::size_t size);
int fuzz_percent_text(const std::uint8_t *data, std::size_t size);
int fuzz_compare(const std::uint8_t *data, std::size_t size);

struct FuzzTarget {
    const char *name; // also the folder of its seeds and regression inputs
    FuzzTargetFunction run;
};

inline constexpr FuzzTarget fuzz_targets[] = {
    {"copy", fuzz_copy},
    {"threshold_text", fuzz_threshold_text},
    {"cache_sizes", fuzz_cache_sizes},
    {"distribution", fuzz_distribution},
    {"program_arguments", fuzz_program_arguments},
    {"record_path", fuzz_record_path},
    {"blocks_overlap", fuzz_blocks_overlap},
    {"count_ranges", fuzz_count_ranges},
    {"move", fuzz_move},
    {"set", fuzz_set},
    {"percent_text", fuzz_percent_text},
    {"compare", fuzz_compare},
};
