// copy_suite's --cache_sizes against its documented form: exactly three
// comma-separated byte counts in the shared spelling, none zero, in
// increasing order (equal neighbours allowed); a refusal
// says why.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "bench/workloads/cache_pools.h"
#include "fuzz/byte_count_reference.h"
#include "fuzz/fuzz_check.h"
#include "fuzz/fuzz_input.h"
#include "fuzz/fuzz_targets.h"

namespace {

// Splits the text at its commas and puts each field through expected_byte_count, stopping at the
// first one refused: "4K,1M,8M" gives 4096, 1048576 and 8388608.
std::optional<CacheSizes> expected_cache_sizes(std::string_view text)
{
    std::vector<std::uint64_t> sizes;
    std::size_t start = 0;
    while (true) {
        const std::size_t comma = text.find(',', start);
        const std::string_view field = text.substr(start, comma == std::string_view::npos ? text.npos : comma - start);
        const ByteCount size = expected_byte_count(field, ZeroBytes::refused);
        if (size.verdict != ByteCountVerdict::accepted) return std::nullopt;
        sizes.push_back(size.bytes);
        if (comma == std::string_view::npos) break;
        // After a trailing comma start equals text.size(), which substr still allows: the last
        // field is then empty and refused, so "1,2,3," fails here and not by its count of fields.
        start = comma + 1;
    }
    if (sizes.size() != 3) return std::nullopt;
    if (sizes[0] > sizes[1] || sizes[1] > sizes[2]) return std::nullopt;
    return CacheSizes{sizes[0], sizes[1], sizes[2]};
}

} // namespace

int fuzz_cache_sizes(const std::uint8_t *data, std::size_t size)
{
    // The piece ends at the first zero byte, so the text never holds one and any input after it is
    // ignored.
    const std::string text = FuzzInput(data, size).text_piece();
    std::string why;
    const std::optional<CacheSizes> read = parse_cache_sizes(text, &why);
    const std::optional<CacheSizes> expected = expected_cache_sizes(text);
    FUZZ_CHECK(read.has_value() == expected.has_value(), quoted(text), " was ", read ? "accepted" : "refused");
    // Holds both ways: a refusal must fill why, and an acceptance must leave it empty.
    FUZZ_CHECK(read.has_value() == why.empty(), quoted(text), ": the reason given was ", quoted(why));
    // expected has a value here too, since the first check throws when the two verdicts differ.
    if (read) {
        FUZZ_CHECK(read->first == expected->first && read->second == expected->second &&
                       read->outermost == expected->outermost,
                   quoted(text), " read as ", read->first, ",", read->second, ",", read->outermost, ", expected ",
                   expected->first, ",", expected->second, ",", expected->outermost);
    }
    return 0;
}
