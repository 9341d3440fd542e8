// A copy-size distribution: the probability of each size 0, 1, 2, ... bytes,
// read from a file of one line of comma-separated numbers (trailing zeros
// dropped; the numbers need not sum to 1).
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

struct SizeDistribution {
    std::string name;                 // the file's stem: service-9.csv gives service-9
    std::vector<double> probabilities; // of sizes 0, 1, 2, ...; they sum to 1
};

// Files with more entries are refused before any is read: a size beyond
// 16 MiB is no longer a copy of the kind these distributions describe.
inline constexpr std::uint64_t most_distribution_entries = std::uint64_t{1} << 24;
// And a file beyond this many bytes is refused unread (or, from a pipe, once
// it has sent that many): 32 bytes an entry, far more than any number needs.
inline constexpr std::uint64_t most_distribution_bytes = 32 * most_distribution_entries;

// Either a distribution or the reason there is none.
struct DistributionReading {
    SizeDistribution distribution;
    std::string fault; // empty when the distribution was read
    bool ok() const { return fault.empty(); }
};

// The numbers of one line, normalised. One line end after the numbers is
// accepted; anything else that is not a finite non-negative number is a fault.
DistributionReading parse_size_distribution(std::string_view text, std::string name);

// The text of the file at `path`, a regular file or a pipe, within
// most_distribution_bytes; empty with `fault` saying why it could not be had.
std::string read_distribution_file(const std::string &path, std::string &fault);

// Reads the file at `path`: a regular file or a pipe, within
// most_distribution_bytes; a fault names the file.
DistributionReading read_size_distribution(const std::string &path);
