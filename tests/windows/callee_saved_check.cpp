// Calls every copy, move, fill and compare routine the processor can run with known
// values in the registers the Windows x64 convention makes callee-saved (rbx,
// rbp, rdi, rsi, r12 to r15, xmm6 to xmm15) and checks that each comes back
// unchanged, and that the copy or fill itself is right. The routines use xmm6
// and up, inline assembly and REP MOVSB or STOSB (which move through rdi and
// rsi, callee-saved only on Windows), so a wrong clobber list or a missing
// save shows here.
//
// Prints one line per failure and a summary; exits 0 when every call kept
// every register.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <vector>

#include "copylib/compare/compare_names.h"
#include "copylib/copylib.h"
#include "copylib/move/move_names.h"
#include "copylib/set/set_names.h"
#include "copylib/tuning/tuned_binding.h"
#include "copylib/tuning/tuned_entries.h"
#include "copylib/tuning/tuning_plan.h"
#include "copylib/variant_names.h"
#include "copylib/variants/variants.h"
#include "kernels/avx_support.h"
#include "kernels/copy_movsb.h"
#include "kernels/copy_stream_avx.h"

namespace {

struct alignas(16) CalleeSavedRegisters {
    std::uint64_t general[8];        // rbx, rbp, rdi, rsi, r12, r13, r14, r15
    unsigned char vector[10][16];    // xmm6 to xmm15

    bool operator==(const CalleeSavedRegisters &) const = default;
};

// One call as the assembly below reads and writes it.
struct CheckedCall {
    CopyFunction copy;
    void *destination;
    const void *source;
    std::uint64_t count;
    void *result;
    std::uint64_t unused;
    CalleeSavedRegisters before;
    CalleeSavedRegisters after;
};

// The assembly addresses the fields by these offsets.
static_assert(offsetof(CheckedCall, copy) == 0 && offsetof(CheckedCall, destination) == 8 &&
              offsetof(CheckedCall, source) == 16 && offsetof(CheckedCall, count) == 24 &&
              offsetof(CheckedCall, result) == 32 && offsetof(CheckedCall, before) == 48 &&
              offsetof(CheckedCall, after) == 272 && offsetof(CalleeSavedRegisters, vector) == 64);

} // namespace

// void call_with_known_registers(CheckedCall *call), Windows x64 convention.
// Saves its own callee-saved registers, loads call->before into them, calls
// call->copy(destination, source, count) with a 16-byte aligned stack and the
// 32-byte home area, stores the registers into call->after, restores.
extern "C" void call_with_known_registers(CheckedCall *call);
asm(R"(
    .text
    .globl call_with_known_registers
call_with_known_registers:
    push %rbx
    push %rbp
    push %rdi
    push %rsi
    push %r12
    push %r13
    push %r14
    push %r15
    sub $168, %rsp
    movdqu %xmm6, 0(%rsp)
    movdqu %xmm7, 16(%rsp)
    movdqu %xmm8, 32(%rsp)
    movdqu %xmm9, 48(%rsp)
    movdqu %xmm10, 64(%rsp)
    movdqu %xmm11, 80(%rsp)
    movdqu %xmm12, 96(%rsp)
    movdqu %xmm13, 112(%rsp)
    movdqu %xmm14, 128(%rsp)
    movdqu %xmm15, 144(%rsp)
    push %rcx
    sub $40, %rsp
    mov %rcx, %rax
    mov 48(%rax), %rbx
    mov 56(%rax), %rbp
    mov 64(%rax), %rdi
    mov 72(%rax), %rsi
    mov 80(%rax), %r12
    mov 88(%rax), %r13
    mov 96(%rax), %r14
    mov 104(%rax), %r15
    movdqu 112(%rax), %xmm6
    movdqu 128(%rax), %xmm7
    movdqu 144(%rax), %xmm8
    movdqu 160(%rax), %xmm9
    movdqu 176(%rax), %xmm10
    movdqu 192(%rax), %xmm11
    movdqu 208(%rax), %xmm12
    movdqu 224(%rax), %xmm13
    movdqu 240(%rax), %xmm14
    movdqu 256(%rax), %xmm15
    mov 8(%rax), %rcx
    mov 16(%rax), %rdx
    mov 24(%rax), %r8
    call *0(%rax)
    add $40, %rsp
    pop %rcx
    mov %rax, 32(%rcx)
    mov %rbx, 272(%rcx)
    mov %rbp, 280(%rcx)
    mov %rdi, 288(%rcx)
    mov %rsi, 296(%rcx)
    mov %r12, 304(%rcx)
    mov %r13, 312(%rcx)
    mov %r14, 320(%rcx)
    mov %r15, 328(%rcx)
    movdqu %xmm6, 336(%rcx)
    movdqu %xmm7, 352(%rcx)
    movdqu %xmm8, 368(%rcx)
    movdqu %xmm9, 384(%rcx)
    movdqu %xmm10, 400(%rcx)
    movdqu %xmm11, 416(%rcx)
    movdqu %xmm12, 432(%rcx)
    movdqu %xmm13, 448(%rcx)
    movdqu %xmm14, 464(%rcx)
    movdqu %xmm15, 480(%rcx)
    movdqu 0(%rsp), %xmm6
    movdqu 16(%rsp), %xmm7
    movdqu 32(%rsp), %xmm8
    movdqu 48(%rsp), %xmm9
    movdqu 64(%rsp), %xmm10
    movdqu 80(%rsp), %xmm11
    movdqu 96(%rsp), %xmm12
    movdqu 112(%rsp), %xmm13
    movdqu 128(%rsp), %xmm14
    movdqu 144(%rsp), %xmm15
    add $168, %rsp
    pop %r15
    pop %r14
    pop %r13
    pop %r12
    pop %rsi
    pop %rdi
    pop %rbp
    pop %rbx
    ret
)");

namespace {

struct Routine {
    const char *name;
    CopyFunction copy;
    bool runs_here;
    bool aligned_blocks_only; // the streaming kernel: 32-byte aligned, multiples of 64
    std::uint64_t count_limit = UINT64_MAX;
    // A fill routine (SetFunction), called through the same registers: the
    // value goes where a copy's source goes.
    bool fills = false;
    // A compare routine (CompareFunction): the destination is the first
    // block, the source the second; its int answer comes back in eax.
    enum class Answer { none, order, difference } compares = Answer::none;
};

constexpr unsigned char fill_value = 0xC5;

// The assembly passes the registers; the function type is never used to
// call. Through void(*)(), the cast the compiler takes as meant.
CopyFunction registers_of(SetFunction fill)
{
    return reinterpret_cast<CopyFunction>(reinterpret_cast<void (*)()>(fill));
}

CopyFunction registers_of(CompareFunction compare)
{
    return reinterpret_cast<CopyFunction>(reinterpret_cast<void (*)()>(compare));
}

// The compare routines and their entry points.
void add_compare_routines(std::vector<Routine> &routines)
{
    using Answer = Routine::Answer;
    routines.push_back({"fast_compare", registers_of(fast_compare), true, false, UINT64_MAX, false, Answer::order});
    routines.push_back({"fast_differ", registers_of(fast_differ), true, false, UINT64_MAX, false, Answer::difference});
    for (const RoutineEntry<CompareFunction> &entry : compare_routine_entries()) {
        routines.push_back({entry.name, registers_of(entry.routine), instruction_set_level() >= entry.minimum_level,
                            false, UINT64_MAX, false, Answer::order});
    }
    for (const RoutineEntry<CompareFunction> &entry : differ_routine_entries()) {
        routines.push_back({entry.name, registers_of(entry.routine), instruction_set_level() >= entry.minimum_level,
                            false, UINT64_MAX, false, Answer::difference});
    }
}

// The move and fill routines and their entry points.
void add_move_and_set_routines(std::vector<Routine> &routines)
{
    routines.push_back({"fast_move", fast_move, true, false});
    for (const RoutineEntry<CopyFunction> &move : move_routine_entries()) {
        routines.push_back({move.name, move.routine, instruction_set_level() >= move.minimum_level, false});
    }
    routines.push_back({"fast_set", registers_of(fast_set), true, false, UINT64_MAX, true});
    for (const RoutineEntry<SetFunction> &set : set_routine_entries()) {
        routines.push_back({set.name, registers_of(set.routine),
                            instruction_set_level() >= set.minimum_level, false, UINT64_MAX, true});
    }
}

std::vector<Routine> routines()
{
    std::vector<Routine> routines{{"fast_copy", fast_copy, true, false}};
    for (const CopyVariantEntry &variant : copy_variant_entries()) {
        routines.push_back({variant.name, variant.routine, instruction_set_level() >= variant.minimum_level, false});
    }
    for (const CopyVariantEntry &route : tuning_route_entries()) {
        routines.push_back({route.name, route.routine, instruction_set_level() >= route.minimum_level, false});
    }
    // Over the bound variant, with a plan that sends counts to each route.
    routines.push_back({"copy_tuned", copy_tuned, true, false});
    // And with the variant fixed, as fast_copy binds it under a plan.
    for (const CopyVariantEntry &variant : copy_variant_entries()) {
        const TunedEntry *entry = tuned_entry_for(variant.routine);
        for (const TunedEntry::Shape &shape : entry->shapes())
            if (shape.routine != nullptr)
                routines.push_back(
                    {shape.name, shape.routine, instruction_set_level() >= variant.minimum_level, false});
    }
    routines.push_back({"copy_short", copy_short, true, false, 63});
    routines.push_back({"copy_movsb", copy_movsb, true, false});
    routines.push_back({"copy_stream_avx", copy_stream_avx, avx_usable(), true});
    add_move_and_set_routines(routines);
    add_compare_routines(routines);
    return routines;
}

// Distinct values in every register, none of them a plausible address or count.
CalleeSavedRegisters known_values()
{
    CalleeSavedRegisters registers{};
    for (std::uint64_t i = 0; i < 8; ++i) {
        registers.general[i] = 0x5a5a0000deadbe00 + i;
    }
    for (int i = 0; i < 10; ++i) {
        for (int j = 0; j < 16; ++j) {
            registers.vector[i][j] = static_cast<unsigned char>(0xa0 + 16 * i + j);
        }
    }
    return registers;
}

class Checker {
public:
    // Copies count bytes from source offset to destination offset within two
    // 64-byte aligned buffers; reports and counts a failure of either kind.
    void check(const Routine &routine, std::uint64_t count, std::size_t source_offset,
               std::size_t destination_offset)
    {
        const std::size_t size = count + 128;
        source_.assign(size + 64, 0);
        destination_.assign(size + 64, 0);
        unsigned char *source = aligned(source_.data()) + source_offset;
        unsigned char *destination = aligned(destination_.data()) + destination_offset;
        for (std::uint64_t i = 0; i < count; ++i) {
            source[i] = static_cast<unsigned char>(i * 7 + i / 251 + 1);
        }

        // A compare's blocks differ in their last byte only, the first one
        // above: an order answer must be above 0.
        if (routine.compares != Routine::Answer::none && count != 0) {
            std::memcpy(destination, source, count);
            destination[count - 1] = static_cast<unsigned char>(source[count - 1] + 1);
        }
        const void *second = routine.fills ? reinterpret_cast<const void *>(std::uintptr_t{fill_value}) : source;
        CheckedCall call{routine.copy, destination, second, count, nullptr, 0, known_values(), {}};
        call_with_known_registers(&call);
        ++calls_;

        const char *fault = nullptr;
        const int answer = static_cast<int>(static_cast<std::uint32_t>(reinterpret_cast<std::uintptr_t>(call.result)));
        if (!(call.after == call.before)) {
            fault = "a callee-saved register changed";
        } else if (routine.compares != Routine::Answer::none) {
            const bool right = count == 0 ? answer == 0
                               : routine.compares == Routine::Answer::order ? answer > 0
                                                                            : answer != 0;
            if (!right) fault = "the compare's answer is wrong";
        } else if (call.result != destination) {
            fault = "returned another pointer than the destination";
        } else if (routine.fills && !filled(destination, count)) {
            fault = "the fill left a byte of another value";
        } else if (!routine.fills && count != 0 && std::memcmp(destination, source, count) != 0) {
            fault = "the copy differs from the source";
        }
        if (fault != nullptr) {
            ++failures_;
            std::printf("%s, %llu bytes, source offset %zu, destination offset %zu: %s\n", routine.name,
                        static_cast<unsigned long long>(count), source_offset, destination_offset, fault);
        }
    }

    int calls() const { return calls_; }
    int failures() const { return failures_; }

private:
    static bool filled(const unsigned char *destination, std::uint64_t count)
    {
        for (std::uint64_t i = 0; i < count; ++i) {
            if (destination[i] != fill_value) return false;
        }
        return true;
    }

    static unsigned char *aligned(unsigned char *p)
    {
        return p + (64 - reinterpret_cast<std::uintptr_t>(p) % 64) % 64;
    }

    std::vector<unsigned char> source_;
    std::vector<unsigned char> destination_;
    int calls_ = 0;
    int failures_ = 0;
};

// A count in each size class of the variants: the short copies, the pair
// moves, the block loops with their heads and tails.
constexpr std::uint64_t counts[] = {0, 1, 3, 8, 15, 16, 31, 33, 63, 64, 100, 128, 129, 255, 300, 1000, 4109, 70000};
constexpr std::uint64_t stream_counts[] = {64, 128, 192, 4096, 70016};

void check_routine(Checker &checker, const Routine &routine)
{
    if (routine.aligned_blocks_only) {
        for (std::uint64_t count : stream_counts) {
            for (std::size_t offset : {0, 32}) {
                checker.check(routine, count, offset, offset);
            }
        }
        return;
    }
    for (std::uint64_t count : counts) {
        if (count > routine.count_limit) {
            continue;
        }
        for (std::size_t source_offset = 0; source_offset < 16; ++source_offset) {
            for (std::size_t destination_offset : {0, 5}) {
                checker.check(routine, count, source_offset, destination_offset);
            }
        }
    }
}

} // namespace

int main()
{
    Checker checker;
    int routines_checked = 0;
    // copy_tuned's routes: the medium path and the string move each take
    // some of the counts below, the variant the rest.
    set_tuning_plan({parse_count_ranges("1000-5000").ranges, parse_count_ranges("64-300").ranges});
    // Both sides of the threshold: the default, then low enough that the
    // larger counts take the non-temporal paths.
    for (std::uint64_t threshold : {std::uint64_t{0}, std::uint64_t{256}}) {
        set_nontemporal_threshold(threshold);
        for (const Routine &routine : routines()) {
            if (!routine.runs_here) {
                std::printf("%s: not run, this processor lacks its instructions\n", routine.name);
                continue;
            }
            check_routine(checker, routine);
            ++routines_checked;
        }
    }
    std::printf("%d calls of %d routines, %d failed\n", checker.calls(), routines_checked, checker.failures());
    return checker.failures() == 0 ? 0 : 1;
}
