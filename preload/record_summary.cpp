#include "preload/record_summary.h"

#include <cstdio>

namespace {

struct Rank {
    std::uint64_t size;
    bool is_bucket;
};

// The size of the call at 1-based position `rank` in size order.
Rank size_at_rank(const CopySizeCounts &counts, std::uint64_t rank)
{
    std::uint64_t seen = 0;
    for (std::uint64_t size = 0; size <= largest_exact_size; ++size) {
        seen += counts.exact[size];
        if (seen >= rank) return {size, false};
    }
    for (int bucket = 0; bucket < large_bucket_count; ++bucket) {
        seen += counts.large[bucket];
        if (seen >= rank) return {large_bucket_lower_bound(bucket), true};
    }
    return {0, false};
}

// Smallest rank covering `percent` of the calls.
std::uint64_t nearest_rank(std::uint64_t calls, std::uint64_t percent) { return (calls * percent + 99) / 100; }

// "64 B", or "65537+ B" for a bucket: only its lower bound is known.
void format_size(std::uint64_t size, bool is_bucket, char *text, std::size_t length)
{
    std::snprintf(text, length, "%llu%s B", static_cast<unsigned long long>(size), is_bucket ? "+" : "");
}

// Appends to a fixed line with snprintf; what does not fit is cut off.
struct LineWriter {
    char *line;
    std::size_t size;
    std::size_t used = 0;

    template <class... Values>
    void append(const char *format, Values... values)
    {
        if (used >= size) return;
        const int written = std::snprintf(line + used, size - used, format, values...);
        if (written > 0) used += static_cast<std::size_t>(written);
    }
};

// "1000 calls, 131072 bytes, median 64 B, 90th percentile 65536 B, 50.0% at
// or below 64 B", or "0 calls, 0 bytes".
void append_figures(LineWriter &writer, const RecordSummary &summary)
{
    const auto calls = static_cast<unsigned long long>(summary.calls);
    const auto bytes = static_cast<unsigned long long>(summary.bytes);
    if (summary.calls == 0) {
        writer.append("0 calls, 0 bytes");
        return;
    }
    char median[32];
    char percentile_90[32];
    format_size(summary.median, summary.median_is_bucket, median, sizeof median);
    format_size(summary.percentile_90, summary.percentile_90_is_bucket, percentile_90, sizeof percentile_90);
    const double share = 100.0 * static_cast<double>(summary.calls_up_to_64) / static_cast<double>(summary.calls);
    writer.append("%llu calls, %llu bytes, median %s, 90th percentile %s, %.1f%% at or below 64 B", calls, bytes,
                  median, percentile_90, share);
}

// The copies come first, unnamed, as the line began before it had the
// other families: a reader of those figures finds them where they were.
const char *family_prefix(CallFamily family)
{
    switch (family) {
    case CallFamily::copy: return "";
    case CallFamily::move: return "; memmove ";
    case CallFamily::set: return "; memset ";
    case CallFamily::compare: return "; memcmp ";
    }
    return "";
}

} // namespace

RecordSummary summarize(const CopySizeCounts &counts)
{
    RecordSummary summary;
    for (std::uint64_t size = 0; size <= largest_exact_size; ++size) {
        summary.calls += counts.exact[size];
        summary.bytes += counts.exact[size] * size;
        if (size <= 64) summary.calls_up_to_64 += counts.exact[size];
    }
    for (const std::uint64_t count : counts.large) summary.calls += count;
    summary.bytes += counts.large_bytes;
    if (summary.calls == 0) return summary;
    const Rank median = size_at_rank(counts, nearest_rank(summary.calls, 50));
    const Rank percentile_90 = size_at_rank(counts, nearest_rank(summary.calls, 90));
    summary.median = median.size;
    summary.median_is_bucket = median.is_bucket;
    summary.percentile_90 = percentile_90.size;
    summary.percentile_90_is_bucket = percentile_90.is_bucket;
    return summary;
}

void format_summary(const RecordSummary (&summaries)[std::size(call_families)], char *line, std::size_t size)
{
    LineWriter writer{line, size};
    writer.append("copylib_preload: ");
    for (const CallFamily family : call_families) {
        writer.append("%s", family_prefix(family));
        append_figures(writer, summaries[static_cast<unsigned>(family)]);
    }
    writer.append("\n");
}
