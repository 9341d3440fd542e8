/*
 * Reads the loader's list of tunables line by line into records and looks them up by name. A line
 * becomes a record only if its value, minimum and maximum all pass the strict number parser; any
 * other line is skipped without an error. That parser first checks that every character is a digit
 * of the base, then converts, and the conversion relies on this check.
 */
#include "tools/tune/libc/tunables_list.h"

#include <cctype>
#include <sstream>

namespace {

bool all_of_digits(const std::string &text, std::size_t from, int base)
{
    // No digits at all is a refusal, so empty text never converts to 0.
    if (from >= text.size()) return false;
    for (std::size_t i = from; i < text.size(); ++i) {
        const auto c = static_cast<unsigned char>(text[i]);
        if (base == 16 ? !std::isxdigit(c) : !std::isdigit(c)) return false;
    }
    return true;
}

// Digits of `base` to a number; nullopt on overflow.
std::optional<std::uint64_t> digits_value(const std::string &text, std::size_t from, int base)
{
    std::uint64_t value = 0;
    for (std::size_t i = from; i < text.size(); ++i) {
        const char c = text[i];
        const unsigned digit = std::isdigit(static_cast<unsigned char>(c))
                                   ? static_cast<unsigned>(c - '0')
                                   : static_cast<unsigned>(std::tolower(static_cast<unsigned char>(c)) - 'a' + 10);
        // The test comes before the multiplication, which would wrap silently. In decimal,
        // 1844674407370955161 may still take a final 5, giving the largest 64-bit value, but not a
        // 6.
        if (value > (~std::uint64_t{0} - digit) / static_cast<unsigned>(base)) return std::nullopt;
        value = value * static_cast<unsigned>(base) + digit;
    }
    return value;
}

// "name: VALUE (min: MIN, max: MAX)" split into its four words.
std::optional<Tunable> parse_line(const std::string &line)
{
    const std::size_t colon = line.find(": ");
    if (colon == std::string::npos) return std::nullopt;
    std::istringstream rest(line.substr(colon + 2));
    std::string value, min_key, minimum, max_key, maximum;
    if (!(rest >> value >> min_key >> minimum >> max_key >> maximum)) return std::nullopt;
    // The words still carry their punctuation, as in "0x200," and "0x840)". It must be there
    // before one character is cut from each, and a lone ")" is too short to hold a number.
    if (min_key != "(min:" || max_key != "max:" || minimum.empty() || minimum.back() != ',' || maximum.size() < 2 ||
        maximum.back() != ')')
        return std::nullopt;
    minimum.pop_back();
    maximum.pop_back();
    const auto v = parse_tunable_number(value);
    const auto low = parse_tunable_number(minimum);
    const auto high = parse_tunable_number(maximum);
    if (!v || !low || !high) return std::nullopt;
    std::string name = line.substr(0, colon);
    while (!name.empty() && std::isspace(static_cast<unsigned char>(name.front()))) name.erase(0, 1);
    if (name.empty()) return std::nullopt;
    return Tunable{name, *v, *low, *high};
}

} // namespace

std::optional<std::uint64_t> parse_tunable_number(const std::string &text)
{
    // A bare "0x" is too short for this branch and fails the decimal check below on its x.
    if (text.size() > 2 && text[0] == '0' && (text[1] == 'x' || text[1] == 'X'))
        return all_of_digits(text, 2, 16) ? digits_value(text, 2, 16) : std::nullopt;
    if (!all_of_digits(text, 0, 10)) return std::nullopt;
    if (text.size() > 1 && text[0] == '0') return std::nullopt; // octal to the library
    return digits_value(text, 0, 10);
}

std::vector<Tunable> parse_tunables_list(const std::string &text)
{
    std::vector<Tunable> tunables;
    std::istringstream lines(text);
    std::string line;
    while (std::getline(lines, line))
        if (const std::optional<Tunable> tunable = parse_line(line)) tunables.push_back(*tunable);
    return tunables;
}

const Tunable *find_tunable(const std::vector<Tunable> &tunables, const std::string &name)
{
    // The pointer is into the caller's vector and lasts only until that vector is changed or
    // destroyed. The first of equal names wins.
    for (const Tunable &tunable : tunables)
        if (tunable.name == name) return &tunable;
    return nullptr;
}
