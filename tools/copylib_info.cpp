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
// Then the tuning plan in force, each part with its source:
//
//   plan_nontemporal_threshold: <bytes> (<cpuid | fallback | environment>)
//   plan_string_move: <ranges, e.g. 32K-1M,16M- | none> (<environment | default>)
//   plan_string_move_rejected: <why COPYLIB_STRING_MOVE was ignored; only then>
//   plan_medium_copy: <ranges | none> (<environment | default>)
//   plan_medium_copy_rejected: <why COPYLIB_MEDIUM_COPY was ignored; only then>
//   plan_binding: <copy_tuned over VARIANT | VARIANT> (fast_copy's binding
//       under a plan, a tuned entry over VARIANT, reads as copy_tuned over VARIANT)
//   plan_entry: <the routine fast_copy is bound to, exactly: VARIANT, or the
//       tuned entry's shape, e.g. copy_tuned_avx512bw_short_path_first>
//   plan_routes: <only with copy_tuned: each range and its routine in the
//       order copy_tuned tests them, then "other VARIANT">
//
// Then the routines fast_move and fast_set bind here:
//
//   move_routine: <move_sse2 | move_avx | move_avx512bw>
//   set_routine: <set_sse2 | set_avx | set_avx512bw>
//
// Then the routines fast_compare and fast_differ bind here:
//
//   compare_routine: <compare_sse2 | compare_avx | compare_avx512bw>
//   differ_routine: <differ_sse2 | differ_avx | differ_avx512bw>
//
// Keys are lower case with underscores and never contain ": ", so a script
// splits each line at the first ": ". Later keys may be added at the end.
// Exit status 0. It takes no argument: --help prints the usage (exit 0), any
// other argument is refused with the usage on standard error (exit 2), so a
// mistyped option is never mistaken for a listing.
#include <cinttypes>
#include <cstdint>
#include <cstdio>
#include <cstring>

#include "copylib/compare/compare_names.h"
#include "copylib/copylib.h"
#include "copylib/move/move_names.h"
#include "copylib/processor/nontemporal_threshold_default.h"
#include "copylib/set/set_names.h"
#include "copylib/processor/nontemporal_threshold_environment.h"
#include "copylib/tuning/tuned_binding.h"
#include "copylib/tuning/tuned_entries.h"
#include "copylib/tuning/count_ranges.h"
#include "copylib/tuning/published_routes.h"
#include "copylib/tuning/tuning_environment.h"
#include "copylib/tuning/tuning_plan.h"
#include "copylib/variant_names.h"
#include "files/standard_output.h"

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

// The variant under copy_tuned when a plan is in force.
CopyFunction bound_variant()
{
    const CopyFunction target = get_fast_copy_target();
    const CopyFunction under = copy_tuned_variant_under(target);
    return under != nullptr ? under : target;
}

// A first call of fast_copy binds the variant; a count of 0 copies nothing.
void print_bound_variant()
{
    unsigned char unused = 0;
    fast_copy(&unused, &unused, 0);
    std::printf("variant: %s\n", copy_routine_name(bound_variant()));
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

void print_plan_threshold()
{
    std::printf("plan_nontemporal_threshold: %" PRIu64 " (%s)\n", get_nontemporal_threshold(),
                nontemporal_threshold_source_name(nontemporal_threshold_default().source));
}

// One part of the plan: its ranges and source, and why the variable was
// ignored when it was. `refusal` overrides an accepted text's (the medium
// path the variant lacks).
void print_plan_part(const char *key, TuningVariable variable, const char *refusal)
{
    const EnvironmentRanges found = environment_ranges(variable);
    const bool accepted = found.present && found.text.verdict == CountRangesVerdict::accepted;
    char text[512];
    if (accepted && refusal == nullptr) {
        format_count_ranges(found.text.ranges, text, sizeof text);
        std::printf("%s: %s (environment)\n", key, text);
        return;
    }
    std::printf("%s: none (default)\n", key);
    if (!found.present) return;
    if (accepted) std::printf("%s_rejected: %s %s\n", key, tuning_variable_name(variable), refusal);
    else {
        format_count_ranges_refusal(found.text, text, sizeof text);
        std::printf("%s_rejected: %s %s\n", key, tuning_variable_name(variable), text);
    }
}

void print_plan_routes()
{
    TunedRoute routes[max_tuned_routes];
    const std::size_t size = copy_tuned_routes(routes, max_tuned_routes);
    std::printf("plan_routes:");
    for (std::size_t i = 0; i < size; ++i) {
        CountRanges single;
        single.size = 1;
        single.ranges[0] = {routes[i].from, routes[i].to};
        char text[64];
        format_count_ranges(single, text, sizeof text);
        std::printf(" %s %s,", text, copy_routine_name(routes[i].routine));
    }
    std::printf(" other %s\n", copy_routine_name(copy_tuned_variant()));
}

// The plan after the facts above, which stay as they were.
void print_plan()
{
    print_plan_threshold();
    print_plan_part("plan_string_move", TuningVariable::string_move, nullptr);
    const EnvironmentRanges medium = environment_ranges(TuningVariable::medium_copy);
    print_plan_part("plan_medium_copy", TuningVariable::medium_copy,
                    medium_copy_refusal(bound_variant(), medium.text.ranges));
    // copy_tuned and its per-variant entries read alike in plan_binding: the
    // routes over a variant; plan_entry names the shape.
    const CopyFunction bound = get_fast_copy_target();
    const CopyFunction under = copy_tuned_variant_under(bound);
    if (under == nullptr) {
        std::printf("plan_binding: %s\n", copy_routine_name(bound));
        std::printf("plan_entry: %s\n", copy_routine_name(bound));
        return;
    }
    std::printf("plan_binding: copy_tuned over %s\n", copy_routine_name(under));
    std::printf("plan_entry: %s\n", copy_routine_name(bound));
    print_plan_routes();
}

// First calls with a count of 0 bind the routines and touch nothing.
void print_move_and_set_routines()
{
    unsigned char unused = 0;
    fast_move(&unused, &unused, 0);
    fast_set(&unused, 0, 0);
    std::printf("move_routine: %s\n", move_routine_name(get_fast_move_target()));
    std::printf("set_routine: %s\n", set_routine_name(get_fast_set_target()));
}

// Likewise: a count of 0 reads nothing.
void print_compare_routines()
{
    const unsigned char unused = 0;
    fast_compare(&unused, &unused, 0);
    fast_differ(&unused, &unused, 0);
    std::printf("compare_routine: %s\n", compare_routine_name(get_fast_compare_target()));
    std::printf("differ_routine: %s\n", compare_routine_name(get_fast_differ_target()));
}

} // namespace

constexpr const char *usage = "usage: copylib_info [--help]\n"
                              "  prints what the copy library detects on this machine, one \"key: value\" a line\n";

int main(int argc, char **argv)
{
    if (argc > 1) {
        const bool help = argc == 2 && std::strcmp(argv[1], "--help") == 0;
        std::fputs(usage, help ? stdout : stderr);
        return help ? 0 : 2;
    }
    print_version();
    print_identity();
    print_capabilities();
    print_caches();
    print_bound_variant();
    print_threshold_source();
    print_plan();
    print_move_and_set_routines();
    print_compare_routines();
    return standard_output_status("copylib_info");
}
