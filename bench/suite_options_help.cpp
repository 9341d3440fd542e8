/*
 * Looks for an argument that is exactly --help and prints a fixed option text, leaving the
 * arguments unchanged for the harness.
 */
#include "bench/suite_options_help.h"

#include <cstdio>
#include <string_view>

namespace {

constexpr const char *own_options =
    "  --distribution=PATH         replay another copy-size distribution besides the shipped ones (repeatable)\n"
    "  --cache_sizes=L1,L2,LLC     the cache sizes the pools follow, byte counts such as 48K,1M,32M\n"
    "  --huge_pages[=true|false]   every block on transparent huge pages (default false)\n";

} // namespace

void print_own_options_if_help_asked(int argc, char **argv, const char *program, const char *more_options)
{
    // Starts at 1 to pass over the program's name; the return below keeps a repeated --help from
    // printing twice.
    for (int i = 1; i < argc; ++i) {
        if (std::string_view(argv[i]) == "--help") {
            std::printf("%s: its own options, then the harness's\n%s%s\n", program, own_options, more_options);
            return;
        }
    }
}
