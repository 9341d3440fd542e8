// The GLIBC_TUNABLES value the tool's alternatives run under: the one already
// in the environment (the baseline) with only the tool's own keys replaced.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "tools/tune/libc/tunables_list.h"

struct TunableSetting {
    std::string name;
    std::uint64_t value;
};

// "a=1:b=2" in order; an entry without '=' is kept whole as its name.
struct TunableEntry {
    std::string name;
    std::string text; // the entry as written, "a=1"
};
std::vector<TunableEntry> split_tunables_value(const std::string &value);

// The baseline's entries for other names, in their order, then `settings`
// in decimal (a leading 0 would be read as octal). An entry of the baseline
// for one of the settings' names is replaced, not repeated.
std::string merge_tunables(const std::string &baseline, const std::vector<TunableSetting> &settings);

// Why the library would drop `setting`, given what it lists: not listed, or
// outside its range; "" when it would take it.
std::string refusal_of(const std::vector<Tunable> &tunables, const TunableSetting &setting);

// `export GLIBC_TUNABLES='…'` for a shell's eval, single quotes kept safe.
std::string export_line(const std::string &value);
