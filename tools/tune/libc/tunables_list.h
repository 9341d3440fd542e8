// The C library's tunables as its dynamic loader lists them
// (`ld.so --list-tunables`): name, value in force, and the range outside which
// a value given in GLIBC_TUNABLES is dropped without a word.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

struct Tunable {
    std::string name; // "glibc.cpu.x86_rep_movsb_threshold"
    std::uint64_t value;
    std::uint64_t minimum;
    std::uint64_t maximum;
};

// Lines such as
//   glibc.cpu.x86_rep_movsb_threshold: 0x840 (min: 0x200, max: 0xffffffffffffffff)
// in decimal or 0x hexadecimal. Lines without a numeric value and range (the
// string tunables, `glibc.cpu.hwcaps:`) are passed over.
std::vector<Tunable> parse_tunables_list(const std::string &text);

const Tunable *find_tunable(const std::vector<Tunable> &tunables, const std::string &name);

// A number as the library reads it: decimal, or 0x hexadecimal; a leading 0
// would be octal, so "0" alone is the only decimal allowed to start with 0.
// Nothing else: no sign, no suffix, no white space.
std::optional<std::uint64_t> parse_tunable_number(const std::string &text);
