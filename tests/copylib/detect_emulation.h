// Shared by the processor-fact tests: builders for emulated processors' CPUID
// answers, and a fixture that gives every test fresh library state.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <initializer_list>
#include <ostream>
#include <vector>

#include "copylib/copylib.h"
#include "copylib/testing/testing_emulated_processor.h"
#include "copylib/testing/testing_reset.h"

// Leaf 0: the highest standard leaf and a 12-character vendor string, its
// characters in EBX, EDX, ECX order as processors return them.
CpuidAnswer vendor_leaf(std::uint32_t highest_leaf, const char (&vendor)[13]);

// Leaf 1 with the signature (EAX) and feature flags (ECX); EBX and EDX 0.
CpuidAnswer leaf1(std::uint32_t eax, std::uint32_t ecx);

// Any leaf (and subleaf) with all four registers.
CpuidAnswer cpuid_answer(std::uint32_t leaf, std::uint32_t eax, std::uint32_t ebx, std::uint32_t ecx, std::uint32_t edx,
                         std::uint32_t subleaf = 0);

// A leaf-1 EAX for a family and model, encoded as processors do: families
// above 0xF as base 0xF plus extended family, the model's high nibble in the
// extended model field.
std::uint32_t signature(std::uint32_t family, std::uint32_t model);

// The leaves asked for, in order, without subleaves.
std::vector<std::uint32_t> requested_leaves();

// The test tables live in each file's unnamed namespace; this puts a printer
// there too, so that a failing row is shown by its name, not as raw bytes.
namespace {
template <typename Row>
    requires requires(const Row &row) { row.name; }
void PrintTo(const Row &row, std::ostream *os)
{
    *os << row.name;
}
} // namespace

class ProcessorFactsTest : public ::testing::Test {
protected:
    void SetUp() override { reset_copylib_state(); }
    void TearDown() override
    {
        stop_emulating_processor();
        reset_copylib_state();
    }
};

// A table of emulated processors, one per case (`Case::processor`): fresh
// library state around each, the host's own level read once before any
// emulation, and a threshold set beforehand, which spares the cache
// detection so that the CPUID log holds the selection's own requests alone.
template <typename Case>
class EmulatedProcessorTest : public ::testing::TestWithParam<Case> {
protected:
    static void SetUpTestSuite()
    {
        reset_copylib_state();
        host_level = instruction_set_level();
    }
    void SetUp() override
    {
        reset_copylib_state();
        set_nontemporal_threshold(threshold);
        emulate_processor(this->GetParam().processor);
    }
    void TearDown() override
    {
        stop_emulating_processor();
        reset_copylib_state();
    }

    static constexpr std::uint64_t threshold = 3000;
    static inline std::int32_t host_level = 0;
};
