// A compare-size distribution: the sizes of memcmp or bcmp calls and their
// probabilities, read from the first line of a file of `value:probability`
// pairs (bench/distributions/compare/README.md). The later lines (overlap,
// alignment) are not used: the calls' blocks never overlap and their offsets
// are drawn as the copy family's are. A file in the copy family's format
// (one line of probabilities of the sizes 0, 1, 2, ..., as the preload
// library records compares in PATH.compare) is read as well.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

struct CompareSize {
    std::uint32_t size;
    double probability; // normalised: the sizes' probabilities sum to 1
};

struct CompareDistribution {
    std::string name; // the file's stem: memcmp-fleet.csv gives memcmp-fleet
    std::vector<CompareSize> sizes; // ascending, each size once
};

// Sizes beyond 64 MiB are refused: the pools could not hold such a call.
inline constexpr std::uint64_t largest_compare_size = std::uint64_t{1} << 26;

struct CompareDistributionReading {
    CompareDistribution distribution;
    std::string fault; // empty when the distribution was read
    bool ok() const { return fault.empty(); }
};

// The first line's pairs: a size (a decimal integer) and a finite
// non-negative probability, comma-separated; their sum above 0. A size given
// twice adds up. A first line without a colon is read in the copy family's
// format. Anything else is a fault that says where.
CompareDistributionReading parse_compare_distribution(std::string_view text, std::string name);

// Reads the file at `path`; a fault names the file.
CompareDistributionReading read_compare_distribution(const std::string &path);
