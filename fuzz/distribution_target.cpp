// The size-distribution reader (copy_suite --distribution, and recordings)
// against its documented format, on any file contents: one line of
// comma-separated decimal numbers, finite and not negative, not all zero, and
// at most one line end after them. An accepted file gives each size its
// number over the sum; a refused one names the first bad entry and why.
#include <cerrno>
#include <cfloat>
#include <cmath>
#include <cstdlib>
#include <numeric>
#include <string>
#include <vector>

#include "bench/workloads/size_distribution.h"
#include "fuzz/fuzz_check.h"
#include "fuzz/fuzz_input.h"
#include "fuzz/fuzz_targets.h"

namespace {

bool is_digit(char c) { return c >= '0' && c <= '9'; }

// An optional minus, digits with at most one decimal point among or around
// them (at least one digit), and an optional exponent with digits.
bool is_decimal_number(std::string_view text)
{
    std::size_t i = 0;
    const auto skip_digits = [&] {
        const std::size_t first = i;
        while (i < text.size() && is_digit(text[i])) ++i;
        return i - first;
    };
    if (i < text.size() && text[i] == '-') ++i;
    std::size_t digits = skip_digits();
    if (i < text.size() && text[i] == '.') {
        ++i;
        digits += skip_digits();
    }
    if (digits == 0) return false;
    if (i < text.size() && (text[i] == 'e' || text[i] == 'E')) {
        ++i;
        if (i < text.size() && (text[i] == '+' || text[i] == '-')) ++i;
        if (skip_digits() == 0) return false;
    }
    return i == text.size();
}

// Why an entry is no probability ("" when it is one), as the reader words it.
std::string entry_fault(std::string_view field, double &value)
{
    if (field.empty()) return "is empty";
    if (!is_decimal_number(field)) return "is not a number";
    errno = 0;
    value = std::strtod(std::string(field).c_str(), nullptr);
    if (errno == ERANGE && std::isinf(value)) return "is not a number"; // beyond any double
    // A number below the least double rounds to 0 but keeps its sign: "-0"
    // is zero, "-1e-400" is negative.
    const bool nonzero_digits = field.substr(0, field.find_first_of("eE")).find_first_of("123456789") != field.npos;
    if (value < 0 || (std::signbit(value) && nonzero_digits)) return "is negative";
    return {};
}

std::string_view without_one_line_end(std::string_view text)
{
    if (text.ends_with("\r\n")) return text.substr(0, text.size() - 2);
    if (text.ends_with('\n')) return text.substr(0, text.size() - 1);
    return text;
}

// The numbers of the file, or the start of the fault the reader must report.
struct ExpectedReading {
    std::vector<double> numbers;
    std::string fault_start;
};

ExpectedReading expected_reading(std::string_view text)
{
    const std::string_view line = without_one_line_end(text);
    if (line.empty()) return {{}, "is empty"};
    ExpectedReading expected;
    std::size_t start = 0;
    for (std::size_t index = 0;; ++index) {
        const std::size_t comma = line.find(',', start);
        const std::string_view field =
            line.substr(start, comma == std::string_view::npos ? std::string_view::npos : comma - start);
        double value = 0;
        const std::string fault = entry_fault(field, value);
        if (!fault.empty()) {
            const std::string entry = std::to_string(index);
            return {{}, "entry " + entry + " (size " + entry + ") " + fault};
        }
        expected.numbers.push_back(value);
        if (comma == std::string_view::npos) break;
        start = comma + 1;
    }
    const double total = std::accumulate(expected.numbers.begin(), expected.numbers.end(), 0.0);
    if (total == 0) return {{}, "holds only zeros"};
    if (std::isinf(total)) return {{}, "has numbers whose sum exceeds the range of a double"};
    return expected;
}

} // namespace

int fuzz_distribution(const std::uint8_t *data, std::size_t size)
{
    const std::string_view text(reinterpret_cast<const char *>(data), size);
    const DistributionReading reading = parse_size_distribution(text, "fuzzed");
    const ExpectedReading expected = expected_reading(text);
    const bool accepted = expected.fault_start.empty();
    FUZZ_CHECK(reading.ok() == accepted, quoted(text), " was ", reading.ok() ? "accepted" : "refused: ", quoted(reading.fault),
               accepted ? "" : "; expected a fault starting ", quoted(expected.fault_start));
    FUZZ_CHECK(reading.distribution.name == "fuzzed", "the name became ", quoted(reading.distribution.name));
    if (!accepted) {
        FUZZ_CHECK(reading.fault.starts_with(expected.fault_start), quoted(text), " refused with ", quoted(reading.fault),
                   ", expected a fault starting ", quoted(expected.fault_start));
        return 0;
    }
    const std::vector<double> &probabilities = reading.distribution.probabilities;
    FUZZ_CHECK(probabilities.size() == expected.numbers.size(), quoted(text), " gave ", probabilities.size(),
               " sizes, expected ", expected.numbers.size());
    const double total = std::accumulate(expected.numbers.begin(), expected.numbers.end(), 0.0);
    for (std::size_t size_index = 0; size_index < probabilities.size(); ++size_index) {
        FUZZ_CHECK(probabilities[size_index] == expected.numbers[size_index] / total, quoted(text), ": size ",
                   size_index, " has probability ", probabilities[size_index], ", expected ",
                   expected.numbers[size_index] / total);
    }
    const double sum = std::accumulate(probabilities.begin(), probabilities.end(), 0.0);
    FUZZ_CHECK(std::fabs(sum - 1) <= 4 * DBL_EPSILON * static_cast<double>(probabilities.size() + 1), quoted(text),
               ": the probabilities sum to ", sum);
    return 0;
}
