/*
 * Turns the text of a distribution file into ascending sizes with probabilities, choosing between
 * two formats by whether the first line has a colon. Failures travel as a text in the returned
 * reading, not as exceptions: the parser words what is wrong, and the file reader puts the path in
 * front.
 */
#include "bench/compare/compare_distribution.h"

#include <charconv>
#include <cmath>
#include <filesystem>
#include <map>

#include "bench/workloads/size_distribution.h"

namespace {

CompareDistributionReading fault(std::string text) { return {{}, std::move(text)}; }

// "21:0.056": one pair; false when it is not one.
bool parse_pair(std::string_view text, std::uint64_t &size, double &probability)
{
    const std::size_t colon = text.find(':');
    if (colon == std::string_view::npos) return false;
    const std::string_view value = text.substr(0, colon), share = text.substr(colon + 1);
    // from_chars skips no blanks and may stop early, so the end is compared too: "21x:0.5" and "
    // 21:0.5" are both refused.
    const auto [value_end, value_error] = std::from_chars(value.data(), value.data() + value.size(), size);
    if (value.empty() || value_error != std::errc() || value_end != value.data() + value.size()) return false;
    const auto [share_end, share_error] = std::from_chars(share.data(), share.data() + share.size(), probability);
    // from_chars also accepts "inf" and "nan", which the finiteness test turns away.
    return !share.empty() && share_error == std::errc() && share_end == share.data() + share.size() &&
           std::isfinite(probability) && probability >= 0;
}

} // namespace

CompareDistributionReading parse_compare_distribution(std::string_view text, std::string name)
{
    std::string_view line = text.substr(0, text.find('\n'));
    // An empty first line goes on to the pair loop and is refused there as pair 1.
    if (!line.empty() && line.find(':') == std::string_view::npos) {
        // The copy family's format, as the preload library records compares.
        const DistributionReading plain = parse_size_distribution(text, name);
        if (!plain.ok()) return fault(plain.fault);
        CompareDistributionReading reading{{std::move(name), {}}, {}};
        const std::vector<double> &probabilities = plain.distribution.probabilities;
        // The position in the list is the size itself; sizes of probability 0 are dropped.
        for (std::size_t size = 0; size < probabilities.size(); ++size) {
            if (probabilities[size] > 0) {
                reading.distribution.sizes.push_back({static_cast<std::uint32_t>(size), probabilities[size]});
            }
        }
        return reading;
    }
    // A file with CRLF line ends would otherwise fail at its last pair.
    if (line.ends_with('\r')) line.remove_suffix(1);
    std::map<std::uint64_t, double> sizes;
    double sum = 0;
    std::size_t index = 0;
    while (true) {
        const std::size_t comma = line.find(',');
        const std::string_view pair = line.substr(0, comma);
        std::uint64_t size = 0;
        double probability = 0;
        if (!parse_pair(pair, size, probability)) {
            return fault("pair " + std::to_string(index + 1) + " of the first line is not SIZE:PROBABILITY: \"" +
                         std::string(pair) + "\"");
        }
        // Checked while the size still has 64 bits, before the narrowing below could wrap it.
        if (size > largest_compare_size) {
            return fault("size " + std::to_string(size) + " is above " + std::to_string(largest_compare_size));
        }
        // The map adds up repeated sizes and keeps them ascending, which largest_compare_room
        // needs.
        sizes[size] += probability;
        sum += probability;
        ++index;
        if (comma == std::string_view::npos) break;
        // After a trailing comma an empty pair remains, which the next round refuses.
        line.remove_prefix(comma + 1);
    }
    if (!(sum > 0)) return fault("the probabilities of the first line sum to 0");
    CompareDistributionReading reading{{std::move(name), {}}, {}};
    for (const auto &[size, probability] : sizes) {
        // Weights need not sum to 1: "1:1,2:3" becomes 0.25 and 0.75.
        reading.distribution.sizes.push_back({static_cast<std::uint32_t>(size), probability / sum});
    }
    return reading;
}

CompareDistributionReading read_compare_distribution(const std::string &path)
{
    std::string unread;
    const std::string text = read_distribution_file(path, unread);
    CompareDistributionReading reading = unread.empty()
        ? parse_compare_distribution(text, std::filesystem::path(path).stem().string())
        : fault(unread);
    if (!reading.ok()) reading.fault = "compare distribution " + path + ": " + reading.fault;
    return reading;
}
