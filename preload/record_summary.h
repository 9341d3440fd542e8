// The one-line summary of the records (COPYLIB_RECORD_SUMMARY=1).
#pragma once

#include <cstddef>
#include <cstdint>
#include <iterator>

#include "preload/copy_size_counters.h"

struct RecordSummary {
    std::uint64_t calls = 0;
    std::uint64_t bytes = 0;
    // Nearest-rank percentiles. A size above largest_exact_size is known only
    // to its bucket: then the bucket's lower bound, with `_is_bucket` set.
    std::uint64_t median = 0;
    bool median_is_bucket = false;
    std::uint64_t percentile_90 = 0;
    bool percentile_90_is_bucket = false;
    std::uint64_t calls_up_to_64 = 0;
};

RecordSummary summarize(const CopySizeCounts &counts);

// The copies' figures, then each other family's under the name of its
// function: "copylib_preload: 1000 calls, 131072 bytes, median 64 B, 90th
// percentile 65536 B, 50.0% at or below 64 B; memmove 10 calls, 80 bytes,
// ...; memset 0 calls, 0 bytes; memcmp 0 calls, 0 bytes", with a line end. `summaries` in the order
// of call_families.
void format_summary(const RecordSummary (&summaries)[std::size(call_families)], char *line, std::size_t size);
