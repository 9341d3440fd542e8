// The C library's tunables as the loader lists them, the GLIBC_TUNABLES
// value the tool builds from them, and its refusal of a library it cannot
// tune: on fixtures, and on the running loader's own list.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/support/run_program.h"
#include "tools/tune/libc/libc_identity.h"
#include "tools/tune/libc/tunables_env.h"
#include "tools/tune/libc/tunables_list.h"

namespace {

// As the GNU C library 2.36 prints it on an x86-64 machine, abridged.
const std::string listed_236 = "glibc.rtld.nns: 0x4 (min: 0x1, max: 0x10)\n"
                               "glibc.elision.skip_lock_after_retries: 3 (min: 0, max: 2147483647)\n"
                               "glibc.cpu.x86_rep_movsb_threshold: 0x840 (min: 0x200, max: 0xffffffffffffffff)\n"
                               "glibc.cpu.x86_shstk:\n"
                               "glibc.cpu.x86_rep_stosb_threshold: 0x800 (min: 0x1, max: 0xffffffffffffffff)\n"
                               "glibc.cpu.x86_non_temporal_threshold: 0x10e00000 (min: 0x4040, max: 0xfffffffffffffff)\n"
                               "glibc.cpu.hwcaps:\n";

// The names refusal_of_libc looks for in a loader's list. listed_236 holds all three; a list of
// glibc.rtld.nns alone holds none of them and is refused.
const std::vector<std::string> keys{"glibc.cpu.x86_rep_movsb_threshold", "glibc.cpu.x86_rep_stosb_threshold",
                                    "glibc.cpu.x86_non_temporal_threshold"};

TEST(TunablesList, ReadsHexAndDecimalValuesAndRanges)
{
    const std::vector<Tunable> tunables = parse_tunables_list(listed_236);
    ASSERT_EQ(tunables.size(), 5u); // the string tunables have no value and range
    const Tunable *movsb = find_tunable(tunables, "glibc.cpu.x86_rep_movsb_threshold");
    ASSERT_NE(movsb, nullptr);
    // 0x840 is 2048 + 64 = 2112, and 0x200 is 512. The maximum, sixteen f digits, is the largest
    // 64-bit value, which a signed or narrower type could not hold.
    EXPECT_EQ(movsb->value, 2112u);
    EXPECT_EQ(movsb->minimum, 512u);
    EXPECT_EQ(movsb->maximum, ~std::uint64_t{0});
    const Tunable *retries = find_tunable(tunables, "glibc.elision.skip_lock_after_retries");
    ASSERT_NE(retries, nullptr);
    EXPECT_EQ(retries->value, 3u);
    EXPECT_EQ(retries->maximum, 2147483647u);
    // This maximum is 2^60 - 1, not the largest 64-bit value, so a limit has to be read from the
    // line and cannot be assumed.
    EXPECT_EQ(find_tunable(tunables, "glibc.cpu.x86_non_temporal_threshold")->maximum, 0xfffffffffffffffu);
    EXPECT_EQ(find_tunable(tunables, "glibc.cpu.hwcaps"), nullptr);
}

TEST(TunablesList, PassesOverLinesThatAreNotATunable)
{
    EXPECT_TRUE(parse_tunables_list("").empty());
    // The first line has no tunable's form, the second no range, the third no maximum, the fourth
    // a value that is not hexadecimal, and the last a maximum of 2^64, one more than 64 bits hold.
    // A line that cannot be read whole is dropped, not kept with a part missing.
    EXPECT_TRUE(parse_tunables_list("ld.so: unrecognized option '--list-tunables'\n"
                                    "glibc.cpu.x86_rep_movsb_threshold: 0x840\n"
                                    "glibc.cpu.x86_rep_movsb_threshold: 0x840 (min: 0x200)\n"
                                    "glibc.cpu.x86_rep_movsb_threshold: 0xzz (min: 0x200, max: 0x300)\n"
                                    "glibc.x: 0x1 (min: 0x0, max: 0x10000000000000000)\n")
                    .empty());
}

TEST(TunablesList, NumbersAsTheLibraryReadsThem)
{
    struct Case {
        const char *text;
        std::optional<std::uint64_t> value;
    };
    // 18446744073709551615 is 2^64 - 1 and is read; one more has to be refused, not wrapped round
    // to 0. 030 would be 24 to the library where a person may mean 30, so it is refused too. An
    // empty optional keeps a refusal apart from the valid number 0.
    for (const Case &c : std::vector<Case>{{"0", 0},
                                           {"24576", 24576},
                                           {"0x6000", 0x6000},
                                           {"0XfF", 255},
                                           {"18446744073709551615", ~std::uint64_t{0}},
                                           {"18446744073709551616", std::nullopt},
                                           {"030", std::nullopt}, // octal to the library
                                           {"16K", std::nullopt},
                                           {"-1", std::nullopt},
                                           {"0x", std::nullopt},
                                           {"", std::nullopt}})
        EXPECT_EQ(parse_tunable_number(c.text), c.value) << c.text;
}

TEST(TunablesList, TheRunningLoadersOwnList)
{
    const std::string loader = program_interpreter();
    ASSERT_FALSE(loader.empty()) << "the test is dynamically linked";
    const ProgramResult listed = run_program({loader, "--list-tunables"});
    // A loader that does not know the option is a property of the machine and no failure of the
    // parser, so the test is skipped.
    if (listed.exit_status != 0) GTEST_SKIP() << loader << " lists no tunables here";
    const std::vector<Tunable> tunables = parse_tunables_list(listed.standard_output);
    EXPECT_FALSE(tunables.empty());
    for (const Tunable &tunable : tunables) {
        EXPECT_LE(tunable.minimum, tunable.maximum) << tunable.name;
        EXPECT_EQ(tunable.name.rfind("glibc.", 0), 0u) << tunable.name;
    }
    // Every numeric line it prints with a range is read.
    for (const std::string &line : output_lines(listed.standard_output)) {
        // The loop above judges only the tunables that were read, so a line the parser dropped
        // would go unnoticed there. This one starts from the printed lines instead; the name is
        // what stands before the first colon.
        if (line.find("(min: ") != std::string::npos) {
            EXPECT_NE(find_tunable(tunables, line.substr(0, line.find(':'))), nullptr) << line;
        }
    }
}

TEST(TunablesEnv, KeepsTheBaselinesOtherEntriesAndReplacesOnlyTheToolsKeys)
{
    EXPECT_EQ(merge_tunables("", {{"glibc.cpu.x86_rep_movsb_threshold", 24576}}),
              "glibc.cpu.x86_rep_movsb_threshold=24576");
    // The tool's keys are taken out of the baseline wherever they stand and appended at the end:
    // movsb=0x200 leaves the middle, and 24576 follows glibc.rtld.nns=8. The other entries keep
    // their order and spelling. Each key is then set once, so the result does not rest on which of
    // two settings the library would obey.
    EXPECT_EQ(merge_tunables("glibc.malloc.check=3:glibc.cpu.x86_rep_movsb_threshold=0x200:glibc.rtld.nns=8",
                             {{"glibc.cpu.x86_rep_movsb_threshold", 24576}, {"glibc.cpu.x86_rep_stosb_threshold", 8}}),
              "glibc.malloc.check=3:glibc.rtld.nns=8:glibc.cpu.x86_rep_movsb_threshold=24576:"
              "glibc.cpu.x86_rep_stosb_threshold=8");
    // Empty entries go; one without '=' is kept as written.
    EXPECT_EQ(merge_tunables("::glibc.odd::", {}), "glibc.odd");
    // Decimal, never a leading 0.
    EXPECT_EQ(merge_tunables("", {{"glibc.cpu.x86_rep_stosb_threshold", 0}}), "glibc.cpu.x86_rep_stosb_threshold=0");
}

TEST(TunablesEnv, RefusesAValueTheLibraryWouldDrop)
{
    const std::vector<Tunable> tunables = parse_tunables_list(listed_236);
    // 512 is the listed minimum and the largest 64-bit value the maximum: both ends belong to the
    // range, and an empty text means no refusal.
    EXPECT_EQ(refusal_of(tunables, {"glibc.cpu.x86_rep_movsb_threshold", 512}), "");
    EXPECT_EQ(refusal_of(tunables, {"glibc.cpu.x86_rep_movsb_threshold", ~std::uint64_t{0}}), "");
    // One below the minimum. The message gives the range in decimal although the loader lists it
    // in hexadecimal.
    EXPECT_NE(refusal_of(tunables, {"glibc.cpu.x86_rep_movsb_threshold", 511}).find("outside its range 512.."),
              std::string::npos);
    // 2^60 fits in 64 bits but is one above this tunable's own maximum.
    EXPECT_NE(refusal_of(tunables, {"glibc.cpu.x86_non_temporal_threshold", 0x1000000000000000}).find("outside"),
              std::string::npos);
    // Without an entry in the list there is no range to hold the value against, so the name itself
    // is refused.
    EXPECT_NE(refusal_of(tunables, {"glibc.cpu.x86_memset_non_temporal_threshold", 1}).find("not listed"),
              std::string::npos);
}

TEST(TunablesEnv, ExportLineSurvivesTheShell)
{
    EXPECT_EQ(export_line("glibc.cpu.x86_rep_movsb_threshold=24576"),
              "export GLIBC_TUNABLES='glibc.cpu.x86_rep_movsb_threshold=24576'");
    // The value holds single quotes, which would end a plain quoted string early, and $(x), which
    // the shell would run if it ended up outside the quotes.
    const std::string odd = "a=1:b='$(x)'";
    // A real shell evaluates the line and prints the variable back, so the test holds for any
    // correct way of quoting. printf %s adds no newline, which lets the output be compared whole.
    const ProgramResult shell = run_program({"/bin/sh", "-c", export_line(odd) + "; printf %s \"$GLIBC_TUNABLES\""});
    EXPECT_EQ(shell.standard_output, odd);
}

TEST(LibcIdentity, RefusesWhatIsNotATunableGnuLibrary)
{
    const std::vector<Tunable> listed = parse_tunables_list(listed_236);
    struct Case {
        LibcFacts facts;
        const char *refusal; // a part of it; "" for none
    };
    // Some cases break several rules, and the text shows which check comes first: the statically
    // linked one has no tunables either, and the other C library has neither a version nor a list,
    // yet each is told the more basic reason.
    const std::vector<Case> cases{
        {{"/lib64/ld-linux-x86-64.so.2", "2.36", 0, listed}, ""},
        {{"", "2.36", -1, {}}, "statically linked"},
        // Another C library: no gnu_get_libc_version, whatever its loader prints.
        {{"/lib/ld-other-x86_64.so.1", "", 1, {}}, "not the GNU C library"},
        // Older than 2.33: the loader refuses the option.
        {{"/lib64/ld-linux-x86-64.so.2", "2.31", 127, {}}, "does not list its tunables"},
        {{"/lib64/ld-linux-x86-64.so.2", "2.36", 0, parse_tunables_list("glibc.rtld.nns: 0x4 (min: 0x1, max: 0x10)\n")},
         "none of the x86-64 string tunables"},
    };
    for (const Case &c : cases) {
        const std::string refusal = refusal_of_libc(c.facts, keys);
        // An empty text is found in every string, so find would pass here on any refusal at all;
        // the accepted case needs an exact comparison.
        if (std::string(c.refusal).empty()) EXPECT_EQ(refusal, "");
        else EXPECT_NE(refusal.find(c.refusal), std::string::npos) << refusal;
    }
}

} // namespace
