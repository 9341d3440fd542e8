// copylib_tune's --min-effect against its documented spelling: digits, at
// most one fraction of digits, at most one "%", nothing else; the value
// above 0 and below 100, read exactly as the C library reads the same
// digits; a reason for every refusal and none for an acceptance.
#include <cstdlib>
#include <string>

#include "fuzz/fuzz_check.h"
#include "fuzz/fuzz_input.h"
#include "fuzz/fuzz_targets.h"
#include "tools/tune/percent_text.h"

namespace {

bool digits(const std::string &text, std::size_t from, std::size_t to)
{
    if (from >= to) return false;
    for (std::size_t i = from; i < to; ++i) {
        if (text[i] < '0' || text[i] > '9') return false;
    }
    return true;
}

// The digits of the number, when the text has the spelling.
bool well_spelled(const std::string &text, std::string &number)
{
    number = text.ends_with('%') ? text.substr(0, text.size() - 1) : text;
    const std::size_t point = number.find('.');
    if (point == std::string::npos) return digits(number, 0, number.size());
    return digits(number, 0, point) && digits(number, point + 1, number.size());
}

} // namespace

int fuzz_percent_text(const std::uint8_t *data, std::size_t size)
{
    const std::string text = FuzzInput(data, size).text_piece();
    const char *why = nullptr;
    const std::optional<double> read = parse_percent(text, &why);
    std::string number;
    const bool spelled = well_spelled(text, number);
    const double percent = spelled ? std::strtod(number.c_str(), nullptr) : 0;
    const bool expected = spelled && percent > 0 && percent < 100;
    FUZZ_CHECK(read.has_value() == expected, quoted(text), " was ", read ? "accepted" : "refused");
    FUZZ_CHECK(read.has_value() == (why == nullptr), quoted(text), ": a refusal must say why, an acceptance must not");
    if (read) FUZZ_CHECK(*read == percent / 100, quoted(text), " read as ", *read, ", expected ", percent / 100);
    return 0;
}
