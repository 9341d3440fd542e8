// Per-size call counters, one set for each family of interposed functions:
// exact for 0 to 64 KiB, one per power of two above. The call paths
// increment them with relaxed atomic adds, without a lock.
#pragma once

#include <atomic>
#include <cstdint>

inline constexpr std::uint64_t largest_exact_size = 65536;
inline constexpr int large_bucket_count = 64;

// Bucket k holds the sizes [2^k, 2^(k+1)) above largest_exact_size: bucket 16
// starts at 65537, the others at their power of two.
constexpr int large_bucket_of(std::uint64_t size) { return 63 - __builtin_clzll(size); }
constexpr std::uint64_t large_bucket_lower_bound(int bucket)
{
    const std::uint64_t power = std::uint64_t{1} << bucket;
    return power > largest_exact_size ? power : largest_exact_size + 1;
}

// Which record a call is counted in: copies (memcpy, __memcpy_chk, mempcpy,
// overlapping or not), moves (memmove, __memmove_chk), fills (memset,
// __memset_chk, bzero) and compares (memcmp, bcmp, __memcmpeq).
enum class CallFamily : unsigned char { copy, move, set, compare };
inline constexpr CallFamily call_families[] = {CallFamily::copy, CallFamily::move, CallFamily::set,
                                               CallFamily::compare};

struct CopySizeCounts {
    std::uint64_t exact[largest_exact_size + 1];
    std::uint64_t large[large_bucket_count];
    std::uint64_t large_bytes;
};

void count_call(CallFamily family, std::uint64_t size);

// Reads every counter of the family once, so that calls made while the
// result is written out do not change it.
void take_counts(CallFamily family, CopySizeCounts &counts);

// A forked child starts its own record: what the parent called is the
// parent's.
void clear_counts();
