// Which C library this program runs on, and whether it can be tuned: only
// the GNU C library lists its tunables (2.33 and later), through the dynamic
// loader named in the program's PT_INTERP. Nothing is guessed for any other.
#pragma once

#include <string>
#include <vector>

#include "tools/tune/libc/tunables_list.h"

struct LibcFacts {
    std::string loader;   // PT_INTERP; empty for a static program
    std::string version;  // gnu_get_libc_version(); empty when the library has none
    int list_status = -1; // the exit status of `loader --list-tunables`
    std::vector<Tunable> tunables;
};

// Why the C library cannot be tuned from these facts, in one line; "" when
// it can (the GNU C library listing at least one of the tool's keys).
std::string refusal_of_libc(const LibcFacts &facts, const std::vector<std::string> &keys);

// The running program's dynamic loader (PT_INTERP), "" when it has none.
std::string program_interpreter();

// The running C library's version by gnu_get_libc_version, looked up at run
// time so that another library just lacks it; "" then.
std::string gnu_libc_version();
