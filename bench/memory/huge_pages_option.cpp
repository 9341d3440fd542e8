#include "bench/memory/huge_pages_option.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <optional>
#include <string_view>

#include "measure/memory/block_memory.h"
#include "measure/memory/huge_page_grant.h"

namespace {

std::optional<bool> huge_pages_argument(std::string_view argument)
{
    if (argument == "--huge_pages" || argument == "--huge_pages=true") return true;
    if (argument == "--huge_pages=false") return false;
    return std::nullopt;
}

// The last of the option's arguments decides, as with the harness's options.
bool take_option(int &argc, char **argv)
{
    bool asked = false;
    int kept = 1;
    for (int i = 1; i < argc; ++i) {
        if (const std::optional<bool> value = huge_pages_argument(argv[i])) {
            asked = *value;
        } else {
            argv[kept++] = argv[i];
        }
    }
    argc = kept;
    argv[argc] = nullptr;
    return asked;
}

} // namespace

void use_huge_pages_if_asked(int &argc, char **argv)
{
    const bool asked = take_option(argc, argv);
    HugePageGrant grant;
    if (asked) {
        grant = probe_huge_pages();
        if (!grant.granted()) {
            std::fprintf(stderr, "huge pages asked for but not granted: %s; running on ordinary pages\n",
                         grant.refusal.c_str());
        }
    }
    // Asked for but refused, the advice is still given: it costs nothing and
    // takes effect if the kernel's setting changes during the run.
    set_huge_pages(asked);
    benchmark::AddCustomContext("huge_pages", describe_huge_pages(asked, grant));
}
