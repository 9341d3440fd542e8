#include "driver/benchmark_main.h"

#include <cinttypes>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "driver/block_layout.h"
#include "driver/measure_copy.h"
#include "driver/parse_decimal.h"
#include "driver/raise_priority.h"
#include "files/standard_output.h"

namespace {

[[noreturn]] void exit_with_line(const char *line)
{
    std::fputs(line, stdout);
    // std::exit flushes stdout, so the line still appears when output is redirected.
    std::exit(1);
}

[[noreturn]] void exit_with_usage()
{
    exit_with_line("usage: test.exe <bytecount> <offset>\n");
}

} // namespace

std::optional<BenchmarkArguments> read_arguments(int argc, char **argv)
{
    // An argument that is absent keeps its default: 16384 bytes at offset 0.
    BenchmarkArguments arguments;
    if (argc >= 2) {
        arguments.count = parse_decimal(argv[1]);
    }
    if (argc >= 3) {
        arguments.offset = parse_decimal(argv[2]);
    }
    // Text without digits reads as 0, so "abc" is refused as a count but passes as offset 0.
    if (arguments.count < 1 || arguments.offset < 0 || arguments.offset > 64) {
        return std::nullopt;
    }
    return arguments;
}

int benchmark_main(int argc, char **argv, CopyFunction copy, SetupCheck setup_check)
{
    const std::optional<BenchmarkArguments> arguments = read_arguments(argc, argv);
    if (!arguments) {
        exit_with_usage();
    }
    const auto [count, offset] = *arguments;
    if (setup_check != nullptr) {
        if (const char *refusal = setup_check(count, offset)) {
            exit_with_line(refusal);
        }
    }

    // One allocation, never released: it lives until the process ends.
    void *allocation = std::malloc(allocation_size(count, offset));
    if (allocation == nullptr) {
        exit_with_usage();
    }
    const BlockLayout layout = layout_blocks(reinterpret_cast<std::uintptr_t>(allocation), count, offset);
    // Zeroing writes every page of both blocks before the first timed run.
    std::memset(reinterpret_cast<void *>(layout.zero_base), 0, layout.zero_size);
    auto *destination = reinterpret_cast<void *>(layout.destination);
    auto *source = reinterpret_cast<unsigned char *>(layout.source);
    fill_digits(source, count);

    const std::int64_t runs = run_count(count);
    std::printf("ByteCount: %" PRId64 ", Offset=%" PRId64 ", Runs=%" PRId64 "\n", count, offset, runs);
    raise_priority(high_priority_class, thread_priority_highest);
    // Shown before a long measurement starts, and nothing is left to write
    // between the timed runs.
    std::fflush(stdout);
    platform_scheduling.yield();
    measure_copy(copy, destination, source, count, runs);
    // Lines that never arrived are no measurement: exit status 1, and nothing
    // said, since standard output is where every line goes.
    return standard_output_written() ? 0 : 1;
}
