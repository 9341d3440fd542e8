// libFuzzer's entry for one target, named at compile time by FUZZ_TARGET:
// a finding is printed and ends the process with abort(), which libFuzzer
// records as a crash together with the input.
#include <cstdio>
#include <cstdlib>

#include "fuzz/fuzz_check.h"
#include "fuzz/fuzz_targets.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    try {
        return FUZZ_TARGET(data, size);
    } catch (const FuzzFinding &finding) {
        std::fprintf(stderr, "fuzz finding: %s\n", finding.what());
        std::abort();
    }
}
