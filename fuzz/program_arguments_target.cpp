// The programs' arguments (copy_bench_* [<bytecount> [<offset>]]) against
// their documented reading: a signed 32-bit decimal read the way the C
// runtime's classic conversion did (white space and one sign skipped, digits
// up to the first non-digit, no digits reading as 0, wrapping modulo 2^32),
// the defaults 16384 and 0, and the ranges count >= 1 and offset 0 to 64.
#include <cstdlib>
#include <string>
#include <vector>

#include "driver/benchmark_main.h"
#include "driver/parse_decimal.h"
#include "fuzz/fuzz_check.h"
#include "fuzz/fuzz_input.h"
#include "fuzz/fuzz_targets.h"

namespace {

bool is_c_space(char c) { return c == ' ' || (c >= '\t' && c <= '\r'); }
bool is_digit(char c) { return c >= '0' && c <= '9'; }

// The documented reading, digit by digit in 64 bits reduced modulo 2^32.
std::int32_t expected_decimal(const std::string &text)
{
    std::size_t i = 0;
    while (i < text.size() && is_c_space(text[i])) ++i;
    const bool negative = i < text.size() && text[i] == '-';
    if (i < text.size() && (text[i] == '-' || text[i] == '+')) ++i;
    std::uint64_t value = 0;
    std::size_t digits = 0;
    for (; i < text.size() && is_digit(text[i]); ++i, ++digits) {
        value = (value * 10 + static_cast<unsigned>(text[i] - '0')) % (std::uint64_t{1} << 32);
    }
    const std::uint64_t wrapped = negative ? ((std::uint64_t{1} << 32) - value) % (std::uint64_t{1} << 32) : value;
    const auto result = static_cast<std::int32_t>(static_cast<std::uint32_t>(wrapped));
    // A second opinion from the C library where its 64-bit reading cannot overflow.
    if (digits <= 18) {
        const long long wide = std::strtoll(text.c_str(), nullptr, 10);
        FUZZ_CHECK(static_cast<std::int32_t>(static_cast<std::uint32_t>(wide)) == result,
                   "the reference itself: ", quoted(text), " reads as ", result, " but strtoll gives ", wide);
    }
    return result;
}

} // namespace

int fuzz_program_arguments(const std::uint8_t *data, std::size_t size)
{
    FuzzInput input(data, size);
    // The program name and zero to three arguments, each up to a zero byte.
    const std::size_t given = input.byte_below(4);
    std::vector<std::string> texts{"copy_bench_fuzz"};
    for (std::size_t i = 0; i < given; ++i) texts.push_back(input.text_piece());
    std::vector<char *> argv;
    for (std::string &text : texts) argv.push_back(text.data());
    argv.push_back(nullptr);
    const int argc = static_cast<int>(texts.size());

    for (std::size_t i = 1; i < texts.size(); ++i) {
        const std::int32_t read = parse_decimal(texts[i].c_str());
        const std::int32_t expected = expected_decimal(texts[i]);
        FUZZ_CHECK(read == expected, quoted(texts[i]), " read as ", read, ", expected ", expected);
    }
    const std::int64_t count = argc >= 2 ? expected_decimal(texts[1]) : 16384;
    const std::int64_t offset = argc >= 3 ? expected_decimal(texts[2]) : 0;
    const bool valid = count >= 1 && offset >= 0 && offset <= 64;
    const std::optional<BenchmarkArguments> arguments = read_arguments(argc, argv.data());
    FUZZ_CHECK(arguments.has_value() == valid, "count ", count, " offset ", offset, " was ",
               arguments ? "accepted" : "refused");
    if (arguments) {
        FUZZ_CHECK(arguments->count == count && arguments->offset == offset, "read as count ", arguments->count,
                   " offset ", arguments->offset, ", expected ", count, " and ", offset);
    }
    return 0;
}
