// copylib_info: prints what the copy library detects on this machine.
//
// Output: one fact per line, "key: value", keys in this order, no other text:
//
//   version: <the project's version, e.g. 1.0.0>
//   vendor_code: <decimal ProcessorVendor code, 0 to 5>
//   vendor_name: <other | Intel | AMD | VIA/Centaur | Cyrix | NexGen>
//   family: 0x<hex, lower case>
//   model: 0x<hex, lower case>
//   instruction_set_level: <decimal, 4 to 16>
//   unaligned_load_rating: <decimal, 0 to 2>
//   store256_rating: <decimal, 0 to 2>
//   data_cache_size_1: <bytes, decimal; 0 = not found>
//   data_cache_size_2: <bytes>
//   data_cache_size_3: <bytes>
//   data_cache_size_4: <bytes>
//   nontemporal_threshold: <bytes, decimal: the default in force>
//   variant: <the copy variant fast_copy binds here, e.g. copy_avx512bw>
//   nontemporal_threshold_source: <cpuid | fallback | environment>
//   nontemporal_threshold_rejected: <why COPYLIB_NONTEMPORAL_THRESHOLD was
//       ignored; only when it is set and invalid>
//
// Keys are lower case with underscores and never contain ": ", so a script
// splits each line at the first ": ". Later keys may be added at the end.
// Exit status 0.
#include <cinttypes>
#include <cstdint>
#include <cstdio>

#include "copylib/copylib.h"
#include "copylib/processor/nontemporal_threshold_default.h"
#include "copylib/processor/nontemporal_threshold_environment.h"
#include "copylib/variant_names.h"

namespace {

void print_version() { std::printf("version: %s\n", COPY_BENCH_VERSION); }

const char *vendor_name(ProcessorVendor vendor)
{
    switch (vendor) {
    case PROCESSOR_VENDOR_INTEL: return "Intel";
    case PROCESSOR_VENDOR_AMD: return "AMD";
    case PROCESSOR_VENDOR_VIA: return "VIA/Centaur";
    case PROCESSOR_VENDOR_CYRIX: return "Cyrix";
    case PROCESSOR_VENDOR_NEXGEN: return "NexGen";
    default: return "other";
    }
}

void print_identity()
{
    ProcessorVendor vendor = 0;
    std::uint32_t family = 0;
    std::uint32_t model = 0;
    processor_identity(&vendor, &family, &model);
    std::printf("vendor_code: %" PRIu32 "\n", vendor);
    std::printf("vendor_name: %s\n", vendor_name(vendor));
    std::printf("family: 0x%" PRIx32 "\n", family);
    std::printf("model: 0x%" PRIx32 "\n", model);
}

void print_capabilities()
{
    std::printf("instruction_set_level: %" PRId32 "\n", instruction_set_level());
    std::printf("unaligned_load_rating: %" PRId32 "\n", unaligned_load_rating());
    std::printf("store256_rating: %" PRId32 "\n", store256_rating());
}

void print_caches()
{
    for (std::uint32_t level = 1; level <= 4; ++level)
        std::printf("data_cache_size_%" PRIu32 ": %" PRIu64 "\n", level, data_cache_size(level));
    std::printf("nontemporal_threshold: %" PRIu64 "\n", get_nontemporal_threshold());
}

// A first call of fast_copy binds the variant; a count of 0 copies nothing.
void print_bound_variant()
{
    unsigned char unused = 0;
    fast_copy(&unused, &unused, 0);
    std::printf("variant: %s\n", copy_routine_name(get_fast_copy_target()));
}

// Where the default threshold came from, as the library itself decided it.
void print_threshold_source()
{
    std::printf("nontemporal_threshold_source: %s\n",
                nontemporal_threshold_source_name(nontemporal_threshold_default().source));
    const EnvironmentThreshold environment = environment_threshold();
    if (environment.present && environment.text.verdict != ThresholdTextVerdict::accepted)
        std::printf("nontemporal_threshold_rejected: %s %s\n", nontemporal_threshold_variable,
                    threshold_text_verdict_phrase(environment.text.verdict));
}

} // namespace

int main()
{
    print_version();
    print_identity();
    print_capabilities();
    print_caches();
    print_bound_variant();
    print_threshold_source();
    return 0;
}
