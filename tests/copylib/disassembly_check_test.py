#!/usr/bin/env python3
"""The disassembly rules catch what they are meant to catch: each case is a
small routine in objdump's format with one fault (or none), checked with the
rules that the real check applies to a routine of that name."""

import re
import sys
import unittest
from pathlib import Path

sys.path.insert(0, str(Path(__file__).resolve().parent))
import disassembly_check as dc  # noqa: E402


def routine(name: str, *lines: str) -> str:
    """objdump text for one routine; lines are 'address: instruction' or
    'address: RELOCATION symbol'."""
    text = [f"0000000000000000 <{name}>:"]
    for line in lines:
        address, body = line.split(":", 1)
        body = body.strip()
        if body.startswith("R_X86_64"):
            kind, symbol = body.split(None, 1)
            text.append(f"\t\t\t{address}: {kind}\t{symbol}-0x4")
        else:
            text.append(f"  {address}:\t{body}")
    return "\n".join(text) + "\n"


def replaced(lines, old, new):
    assert old in lines, old
    return [new if line == old else line for line in lines]


def inserted(lines, before, *new):
    index = lines.index(before)
    return lines[:index] + list(new) + lines[index:]


def violations(text, rules):
    return dc.check_routines(dc.parse_disassembly(text), rules)


def rules_for(name):
    """The rows of the real table that apply to a routine of this name."""
    return [rule for rule in dc.RULES if re.fullmatch(rule.pattern, dc.routine_name(name))]


class RuleCase(unittest.TestCase):
    def assert_clean(self, symbol, lines):
        self.assertEqual(violations(routine(symbol, *lines), rules_for(symbol)), [])

    def assert_faults(self, symbol, faults):
        """faults: {description: (lines, text one violation must contain)}"""
        for fault, (lines, expected) in faults.items():
            with self.subTest(fault):
                found = violations(routine(symbol, *lines), rules_for(symbol))
                self.assertTrue(any(expected in problem for problem in found), found)


# A well-formed copy_avx: the entry tail-jumps to copy_short or to its block
# part, which has one 256-bit loop each for ordinary and non-temporal stores
# and VZEROUPPER after both.
AVX_BLOCKS_SYMBOL = "(anonymous namespace)::copy_avx_from_64_bytes(void*, void const*, unsigned long)"
GOOD_AVX_ENTRY = [
    "0: cmp    $0x3f,%rdx",
    "4: ja     10 <copy_avx+0x10>",
    "6: jmp    b <copy_avx+0xb>",
    "7: R_X86_64_PLT32 copy_short",
    "10: jmp    15 <copy_avx+0x15>",
    "11: R_X86_64_PLT32 " + AVX_BLOCKS_SYMBOL,
]
GOOD_AVX_BLOCKS = [
    "10: cmp    %rcx,%rax",
    "13: jb     40 <copy_avx_from_64_bytes+0x40>",
    "20: vmovups (%rsi,%rax,1),%ymm0",
    "25: vmovaps %ymm0,(%rdi,%rax,1)",
    "2a: add    $0x20,%rax",
    "2e: jne    20 <copy_avx_from_64_bytes+0x20>",
    "30: vzeroupper",
    "33: call   38 <copy_avx_from_64_bytes+0x38>",
    "34: R_X86_64_PLT32 copy_block_tail(void*, void const*, unsigned long)",
    "38: ret",
    "40: vmovups (%rsi,%rax,1),%ymm1",
    "45: vmovntps %ymm1,(%rdi,%rax,1)",
    "4a: add    $0x20,%rax",
    "4e: jne    40 <copy_avx_from_64_bytes+0x40>",
    "50: sfence",
    "53: jmp    30 <copy_avx_from_64_bytes+0x30>",
]

AVX_RULES = [rule for rule in dc.RULES if rule.pattern in ("copy_avx", dc.AVX_BLOCKS)]


def avx(entry=GOOD_AVX_ENTRY, blocks=GOOD_AVX_BLOCKS):
    return routine("copy_avx", *entry) + routine(AVX_BLOCKS_SYMBOL, *blocks)


class AvxDisciplineTest(unittest.TestCase):
    def test_well_formed_routine_passes(self):
        self.assertEqual(violations(avx(), AVX_RULES), [])

    def test_each_fault_is_reported(self):
        blocks = GOOD_AVX_BLOCKS
        # fault: (disassembly, text the violation must contain)
        faults = {
            "256-bit move outside a loop":
                (avx(blocks=replaced(blocks, "10: cmp    %rcx,%rax", "10: vmovups (%rsi),%ymm3")), "outside a loop"),
            "128-bit move between loop and vzeroupper":
                (avx(blocks=blocks[:-1] + ["52: movaps %xmm2,(%rdi)", blocks[-1]]), "before vzeroupper"),
            "call before vzeroupper": (avx(blocks=replaced(blocks, "30: vzeroupper", "30: nop")), "before vzeroupper"),
            "256-bit move after vzeroupper":
                (avx(blocks=replaced(blocks, "38: ret", "38: vmovaps %ymm0,(%rdi)")), "after vzeroupper"),
            "vzeroupper on the short path":
                (avx(entry=replaced(GOOD_AVX_ENTRY, "0: cmp    $0x3f,%rdx", "0: vzeroupper")), "vzeroupper"),
            "256-bit move on the short path":
                (avx(entry=replaced(GOOD_AVX_ENTRY, "0: cmp    $0x3f,%rdx", "0: vmovups (%rsi),%ymm0")),
                 "on the path to copy_short"),
            "non-temporal stores without sfence":
                (avx(blocks=replaced(blocks, "50: sfence", "50: nop")), "without sfence"),
            "no non-temporal store": (avx(blocks=replaced(blocks, "45: vmovntps %ymm1,(%rdi,%rax,1)",
                                                          "45: vmovaps %ymm1,(%rdi,%rax,1)")), "has no vmovntps"),
            "512-bit register": (avx(blocks=replaced(blocks, "20: vmovups (%rsi,%rax,1),%ymm0",
                                                     "20: vmovups (%rsi),%zmm0")), "uses zmm"),
            "short path missing":
                (avx(entry=[line for line in GOOD_AVX_ENTRY if "copy_short" not in line]), "never reaches copy_short"),
            "block part inlined into the entry": (routine("copy_avx", *GOOD_AVX_ENTRY), "no routine matches"),
        }
        for fault, (text, expected) in faults.items():
            with self.subTest(fault):
                found = violations(text, AVX_RULES)
                self.assertTrue(any(expected in problem for problem in found), found)


# The misalignment family, as the compiler builds it: a byte-shift handler,
# its non-temporal twin, an element-merge handler, a PALIGNR handler, the
# aligned handler and the two variants.
TAIL_TO_REMAINDER = ["90: jmp    95 <handler+0x95>",
                     "91: R_X86_64_PLT32 copy_remainder(unsigned char*, unsigned char const*, unsigned long, void*)"]
SHIFT_HANDLER_3 = "void* sse2_offset_handler<3u>(OffsetHandler const&)"
GOOD_SHIFT_HANDLER_3 = [
    "0: mov    0x20(%rdi),%r8",
    "1e: movdqa (%r10),%xmm2",
    "30: movdqa 0x10(%rcx,%rax,1),%xmm0",
    "36: movdqa %xmm2,%xmm1",
    "3a: movdqa 0x20(%rcx,%rax,1),%xmm2",
    "40: psrldq $0x3,%xmm1",
    "45: movdqa %xmm0,%xmm3",
    "49: pslldq $0xd,%xmm3",
    "4e: por    %xmm3,%xmm1",
    "52: movdqa %xmm1,(%rdx,%rax,1)",
    "57: movdqa %xmm2,%xmm1",
    "5b: psrldq $0x3,%xmm0",
    "60: pslldq $0xd,%xmm1",
    "65: por    %xmm1,%xmm0",
    "69: movdqa %xmm0,0x10(%rdx,%rax,1)",
    "6f: add    $0x20,%rax",
    "73: jne    30 <handler+0x30>",
    *TAIL_TO_REMAINDER,
]
NONTEMPORAL_HANDLER_3 = "void* nontemporal_offset_handler<3u>(OffsetHandler const&)"
GOOD_NONTEMPORAL_HANDLER_3 = [
    *[line.replace("movdqa %xmm1,(", "movntdq %xmm1,(").replace("movdqa %xmm0,0x10(", "movntdq %xmm0,0x10(")
      for line in GOOD_SHIFT_HANDLER_3[:-2]],
    "75: sfence",
    *TAIL_TO_REMAINDER,
]
ELEMENT_HANDLER_4 = "void* sse2_offset_handler<4u>(OffsetHandler const&)"
GOOD_ELEMENT_HANDLER_4 = [
    "1e: movaps (%r10),%xmm2",
    "30: movaps 0x10(%rcx,%rax,1),%xmm0",
    "35: movaps %xmm2,%xmm1",
    "38: movaps 0x20(%rcx,%rax,1),%xmm2",
    "3d: movss  %xmm0,%xmm1",
    "41: movss  %xmm2,%xmm0",
    "45: shufps $0x39,%xmm1,%xmm1",
    "49: shufps $0x39,%xmm0,%xmm0",
    "4d: movaps %xmm1,(%rdx,%rax,1)",
    "51: movaps %xmm0,0x10(%rdx,%rax,1)",
    "56: add    $0x20,%rax",
    "5a: jne    30 <handler+0x30>",
    *TAIL_TO_REMAINDER,
]
PALIGNR_HANDLER_5 = "void* ssse3_offset_handler<5u>(OffsetHandler const&)"
GOOD_PALIGNR_HANDLER_5 = [
    "1e: movdqa (%r10),%xmm0",
    "30: movdqa 0x10(%rcx,%rax,1),%xmm1",
    "36: movdqa %xmm0,%xmm3",
    "3a: movdqa 0x20(%rcx,%rax,1),%xmm0",
    "40: movdqa %xmm1,%xmm2",
    "44: palignr $0x5,%xmm3,%xmm2",
    "4a: movdqa %xmm2,(%rdx,%rax,1)",
    "4f: movdqa %xmm0,%xmm2",
    "53: palignr $0x5,%xmm1,%xmm2",
    "59: movdqa %xmm2,0x10(%rdx,%rax,1)",
    "5f: add    $0x20,%rax",
    "63: jne    30 <handler+0x30>",
    *TAIL_TO_REMAINDER,
]
ALIGNED_HANDLER = "copy_aligned_blocks(OffsetHandler const&)"
GOOD_ALIGNED_HANDLER = [
    "20: movaps 0x10(%rsi,%rax,1),%xmm0",
    "25: movaps (%rsi,%rax,1),%xmm1",
    "29: movaps %xmm0,0x10(%rdx,%rax,1)",
    "2e: movaps %xmm1,(%rdx,%rax,1)",
    "32: add    $0x20,%rax",
    "36: jne    20 <copy_aligned_blocks+0x20>",
    "38: ret",
]
# The short path ends at 16; the long one calls a handler through a table
# and may use vector registers for the handler state.
GOOD_SSE2 = [
    "0: mov    %rdi,%rax",
    "6: cmp    $0x3f,%rdx",
    "a: ja     20 <copy_sse2+0x20>",
    "10: mov    (%rsi),%rcx",
    "13: mov    %rcx,(%rdi)",
    "16: ret",
    "20: sub    $0x48,%rsp",
    "24: movq   %rdi,%xmm0",
    "28: movups %xmm0,(%rsp)",
    "2c: lea    0x0(%rip),%rax",
    "2f: R_X86_64_PC32 sse2_offset_handlers",
    "33: call   *(%rax,%rdx,8)",
    "36: add    $0x48,%rsp",
    "3a: ret",
]
GOOD_SSSE3 = [
    "0: cmp    $0x3f,%rdx",
    "4: ja     10 <copy_ssse3+0x10>",
    "6: jmp    b <copy_ssse3+0xb>",
    "7: R_X86_64_PLT32 copy_short",
    "10: sub    $0x48,%rsp",
    "14: call   *(%rax,%rdx,8)",
    "17: add    $0x48,%rsp",
    "1b: ret",
]


class MisalignmentFamilyTest(RuleCase):
    def test_well_formed_routines_pass(self):
        for symbol, lines in ((SHIFT_HANDLER_3, GOOD_SHIFT_HANDLER_3),
                              (NONTEMPORAL_HANDLER_3, GOOD_NONTEMPORAL_HANDLER_3),
                              (ELEMENT_HANDLER_4, GOOD_ELEMENT_HANDLER_4),
                              (PALIGNR_HANDLER_5, GOOD_PALIGNR_HANDLER_5),
                              (ALIGNED_HANDLER, GOOD_ALIGNED_HANDLER),
                              ("copy_sse2", GOOD_SSE2), ("copy_ssse3", GOOD_SSSE3)):
            with self.subTest(symbol):
                self.assert_clean(symbol, lines)

    def test_byte_shift_handler_faults(self):
        good = GOOD_SHIFT_HANDLER_3
        self.assert_faults(SHIFT_HANDLER_3, {
            "palignr in an SSE2 table":
                (replaced(good, "40: psrldq $0x3,%xmm1", "40: palignr $0x3,%xmm1,%xmm0"), "beyond SSE2"),
            "shift count of another offset":
                (replaced(good, "49: pslldq $0xd,%xmm3", "49: pslldq $0xc,%xmm3"), "outside movdqa, psrldq $3"),
            "single-precision load": (replaced(good, "1e: movdqa (%r10),%xmm2", "1e: movaps (%r10),%xmm2"),
                                      "outside"),
            "no merge at all": ([line for line in good if "psrldq" not in line], "has no psrldq $3"),
            "256-bit register": (replaced(good, "36: movdqa %xmm2,%xmm1", "36: vmovdqa %ymm2,%ymm1"), "uses ymm/zmm"),
            "loop counted another way":
                (replaced(good, "6f: add    $0x20,%rax", "6f: sub    $0xffffffffffffffe0,%rax"), "back edge"),
            "loop ending on another condition":
                (replaced(good, "73: jne    30 <handler+0x30>", "73: jb     30 <handler+0x30>"), "back edge"),
            "loop unrolled away": ([line for line in good if "jne" not in line], "has no loop"),
        })

    def test_nontemporal_handler_faults(self):
        good = GOOD_NONTEMPORAL_HANDLER_3
        self.assert_faults(NONTEMPORAL_HANDLER_3, {
            "ordinary store": (replaced(good, "52: movntdq %xmm1,(%rdx,%rax,1)", "52: movdqa %xmm1,(%rdx,%rax,1)"),
                               "stores with other than movntdq"),
            "single-precision non-temporal store of a byte shift":
                (replaced(good, "52: movntdq %xmm1,(%rdx,%rax,1)", "52: movntps %xmm1,(%rdx,%rax,1)"), "outside"),
            "no fence before copy_remainder": (replaced(good, "75: sfence", "75: nop"), "without sfence"),
            "palignr": (replaced(good, "40: psrldq $0x3,%xmm1", "40: palignr $0x3,%xmm1,%xmm0"), "beyond SSE2"),
        })

    def test_element_and_palignr_handler_faults(self):
        self.assert_faults(ELEMENT_HANDLER_4, {
            "movss from memory, not between registers":
                (replaced(GOOD_ELEMENT_HANDLER_4, "3d: movss  %xmm0,%xmm1", "3d: movss  0x10(%rcx),%xmm1"), "outside"),
            "rotation of another offset": (replaced(GOOD_ELEMENT_HANDLER_4, "45: shufps $0x39,%xmm1,%xmm1",
                                                    "45: shufps $0x4e,%xmm1,%xmm1"), "outside"),
            "pshufd instead of shufps": (replaced(GOOD_ELEMENT_HANDLER_4, "45: shufps $0x39,%xmm1,%xmm1",
                                                  "45: pshufd $0x39,%xmm1,%xmm1"), "outside"),
        })
        self.assert_faults(PALIGNR_HANDLER_5, {
            "single-precision load": (replaced(GOOD_PALIGNR_HANDLER_5, "1e: movdqa (%r10),%xmm0",
                                               "1e: movaps (%r10),%xmm0"), "outside"),
            "palignr of another offset": (replaced(GOOD_PALIGNR_HANDLER_5, "44: palignr $0x5,%xmm3,%xmm2",
                                                   "44: palignr $0x6,%xmm3,%xmm2"), "outside"),
        })

    def test_aligned_handler_faults(self):
        self.assert_faults(ALIGNED_HANDLER, {
            "non-temporal store": (replaced(GOOD_ALIGNED_HANDLER, "29: movaps %xmm0,0x10(%rdx,%rax,1)",
                                            "29: movntps %xmm0,0x10(%rdx,%rax,1)"), "outside movaps"),
            "fence": (inserted(GOOD_ALIGNED_HANDLER, "38: ret", "37: sfence"), "must not use sfence"),
        })

    def test_variant_faults(self):
        self.assert_faults("copy_sse2", {
            "vector move on the short path": (replaced(GOOD_SSE2, "10: mov    (%rsi),%rcx", "10: movdqu (%rsi),%xmm1"),
                                              "on its short path"),
            "handler reached without the table":
                (replaced(GOOD_SSE2, "33: call   *(%rax,%rdx,8)", "33: call   *%rax"), "not one"),
            "second indirect transfer":
                (inserted(GOOD_SSE2, "36: add    $0x48,%rsp", "35: jmp    *%rcx"), "other indirect transfer"),
            "ssse3 instruction":
                (replaced(GOOD_SSE2, "24: movq   %rdi,%xmm0", "24: pshufb %xmm1,%xmm0"), "beyond SSE2"),
        })
        self.assert_faults("copy_ssse3", {
            "short path for another bound": (replaced(GOOD_SSSE3, "0: cmp    $0x3f,%rdx", "0: cmp    $0x1f,%rdx"),
                                             "without comparing the count with 64"),
            "work before the short path": (inserted(GOOD_SSSE3, "0: cmp    $0x3f,%rdx", "0: mov    %rdx,(%rdi)"),
                                           "on the way to copy_short"),
            "copy_short called, not jumped to": (replaced(GOOD_SSSE3, "6: jmp    b <copy_ssse3+0xb>",
                                                          "6: call   b <copy_ssse3+0xb>"), "never jumps to copy_short"),
        })
        self.assert_faults("copy_remainder(unsigned char*, unsigned char const*, unsigned long, void*)", {
            "vector register": (["0: movq   (%rsi),%xmm0", "4: movq   %xmm0,(%rdi)", "8: ret"], "uses xmm"),
        })


GOOD_FAST_COPY_FUSED = [
    "0: jmp    *0x0(%rip)        # 6 <fast_copy+0x6>",
    "2: R_X86_64_PC32 fast_copy_target",
    "6: nopw   0x0(%rax,%rax,1)",
]
GOOD_FAST_COPY_SPLIT = [
    "0: mov    0x0(%rip),%rax        # 7 <fast_copy+0x7>",
    "3: R_X86_64_PC32 fast_copy_target",
    "7: jmp    *%rax",
    "9: nopl   0x0(%rax)",
]


class DispatchTest(RuleCase):
    def test_fast_copy_is_one_load_and_one_indirect_jump(self):
        self.assert_clean("fast_copy", GOOD_FAST_COPY_FUSED)
        self.assert_clean("fast_copy", GOOD_FAST_COPY_SPLIT)
        good = GOOD_FAST_COPY_SPLIT
        self.assert_faults("fast_copy", {
            "frame": (["0: push   %rbp", *good[:3], "8: pop    %rbp", *good[2:]], "not one load"),
            "test of the count": (["0: test   %rdx,%rdx", "3: je     20 <fast_copy+0x20>", *good], "not one load"),
            "call and return": (replaced(good, "7: jmp    *%rax", "7: call   *%rax") + ["b: ret"], "not one load"),
            "another pointer": (replaced(good, "3: R_X86_64_PC32 fast_copy_target", "3: R_X86_64_PC32 other_target"),
                                "not one load"),
            "jump through another register": (replaced(good, "7: jmp    *%rax", "7: jmp    *%rcx"), "not one load"),
        })

    def test_selection_is_baseline_code(self):
        self.assert_clean("select_copy_variant()", ["0: call   5 <select_copy_variant()+0x5>", "5: ret"])
        self.assert_faults("select_copy_variant()", {
            "avx move": (["0: vmovdqu (%rsi),%xmm0", "4: ret"], "beyond SSE2"),
        })
        self.assert_faults("fast_copy_dispatch", {
            "256-bit register": (["0: vpxor  %ymm0,%ymm0,%ymm0", "4: jmp    *%rax"], "beyond SSE2"),
        })


GOOD_MOVSB = ["0: mov    %rdi,%rax", "3: mov    %rdx,%rcx", "6: rep movsb %ds:(%rsi),%es:(%rdi)", "8: ret"]
GOOD_STREAM = [
    "0: mov    %rdx,%rcx",
    "6: shr    $0x5,%rdx",
    "a: cmp    $0x5f,%rcx",
    "e: jbe    78 <copy_stream_avx+0x78>",
    "30: prefetcht0 0x40(%rcx)",
    "34: vmovdqa (%rcx),%ymm0",
    "38: vmovntdq %ymm0,(%rdx)",
    "3c: vmovdqa 0x20(%rcx),%ymm1",
    "41: vmovntdq %ymm1,0x20(%rdx)",
    "46: add    $0x40,%rdx",
    "4a: add    $0x40,%rcx",
    "4e: cmp    %r8,%rdx",
    "51: jne    30 <copy_stream_avx+0x30>",
    "56: vmovdqa (%rsi),%ymm0",
    "5a: vmovntdq %ymm0,(%r8)",
    "5f: vmovdqa 0x20(%rsi),%ymm1",
    "64: vmovntdq %ymm1,0x20(%r8)",
    "6a: sfence",
    "6d: vzeroupper",
    "70: ret",
    "78: mov    %rdi,%r8",
    "7b: jmp    56 <copy_stream_avx+0x56>",
]


class KernelTest(RuleCase):
    def test_well_formed_kernels_pass(self):
        self.assert_clean("copy_movsb", GOOD_MOVSB)
        self.assert_clean("copy_stream_avx", GOOD_STREAM)

    def test_string_move_faults(self):
        self.assert_faults("copy_movsb", {
            "byte move without rep": (replaced(GOOD_MOVSB, "6: rep movsb %ds:(%rsi),%es:(%rdi)",
                                               "6: movsb  %ds:(%rsi),%es:(%rdi)"), "without rep movsb"),
            "a move of its own": (inserted(GOOD_MOVSB, "8: ret", "8: mov    %al,(%rdi)"), "other than rep movsb"),
            "a count of 0 skips it": (["0: test   %rdx,%rdx", "3: je     8 <copy_movsb+0x8>", *GOOD_MOVSB[2:]],
                                      "without rep movsb"),
            "memcpy call": (replaced(GOOD_MOVSB, "6: rep movsb %ds:(%rsi),%es:(%rdi)", "6: call   b <copy_movsb+0xb>")
                            + ["7: R_X86_64_PLT32 memcpy"], "calls the C library's copy"),
        })

    def test_streaming_loop_faults(self):
        good = GOOD_STREAM
        self.assert_faults("copy_stream_avx", {
            "prefetch in the final step": (inserted(good, "56: vmovdqa (%rsi),%ymm0", "52: prefetcht0 0x40(%rsi)"),
                                           "outside the loop moves"),
            "no prefetch in the loop": (replaced(good, "30: prefetcht0 0x40(%rcx)", "30: nop"), "loop moves"),
            "both loads before both stores":
                (replaced(replaced(good, "38: vmovntdq %ymm0,(%rdx)", "38: vmovdqa 0x20(%rcx),%ymm1"),
                          "3c: vmovdqa 0x20(%rcx),%ymm1", "3c: vmovntdq %ymm0,(%rdx)"), "loop moves"),
            "unaligned load": (replaced(good, "56: vmovdqa (%rsi),%ymm0", "56: vmovdqu (%rsi),%ymm0"),
                               "must not use vmovdqu"),
            "no fence": (replaced(good, "6a: sfence", "6a: nop"), "without sfence"),
        })


# The class table's lookup: the count's bit length, the class's bound, and a
# tail jump through the slot on its side of the bound.
def class_table_jump(start: int) -> list[str]:
    return [f"{start:x}: mov    %rdx,%rax",
            f"{start + 3:x}: lea    0x0(%rip),%r8",
            f"{start + 6:x}: R_X86_64_PC32 tuned_routes+0x19c",
            f"{start + 10:x}: or     $0x1,%rax",
            f"{start + 14:x}: bsr    %rax,%rax",
            f"{start + 18:x}: lea    0xd(%rax),%rcx",
            f"{start + 22:x}: shl    $0x5,%rcx",
            f"{start + 26:x}: add    %r8,%rcx",
            f"{start + 29:x}: mov    (%rcx),%rcx",
            f"{start + 32:x}: cmp    %rcx,%rdx",
            f"{start + 35:x}: setae  %cl",
            f"{start + 38:x}: movzbl %cl,%ecx",
            f"{start + 41:x}: lea    0x35(%rcx,%rax,4),%rax",
            f"{start + 46:x}: jmp    *(%r8,%rax,8)"]


# copy_tuned: the count against the lowest range start, the variant's load
# and an indirect tail jump for the small counts; the class table for the rest.
GOOD_COPY_TUNED = [
    "0: mov    0x0(%rip),%rax",
    "3: R_X86_64_PC32 tuned_routes-0x4",
    "7: cmp    %rax,%rdx",
    "a: jae    18 <copy_tuned+0x18>",
    "c: mov    0x0(%rip),%rax",
    "f: R_X86_64_PC32 tuned_routes+0x4",
    "13: jmp    *%rax",
    *class_table_jump(0x18),
]
# copy_tuned's entry over copy_avx512bw, routes first: the same comparison,
# then a direct tail jump to the variant; the class table for the rest.
TUNED_OVER_SYMBOL = "void* copy_tuned_routes_first<&copy_avx512bw>(void*, void const*, unsigned long)"
GOOD_TUNED_OVER = [
    "0: mov    0x0(%rip),%rax",
    "3: R_X86_64_PC32 tuned_routes-0x4",
    "7: cmp    %rax,%rdx",
    "a: jae    18 <void* copy_tuned_routes_first<&copy_avx512bw>(void*, void const*, unsigned long)+0x18>",
    "c: jmp    11 <void* copy_tuned_routes_first<&copy_avx512bw>(void*, void const*, unsigned long)+0x11>",
    "d: R_X86_64_PLT32 copy_avx512bw",
    *class_table_jump(0x18),
]
# The short path first over copy_avx: the variant's own test, a tail jump to
# copy_short; then the class table alone.
SHORT_FIRST_SYMBOL = "void* copy_tuned_short_path_first<&copy_avx>(void*, void const*, unsigned long)"
GOOD_SHORT_FIRST = [
    "0: cmp    $0x3f,%rdx",
    "4: ja     10 <void* copy_tuned_short_path_first<&copy_avx>(void*, void const*, unsigned long)+0x10>",
    "6: jmp    b <void* copy_tuned_short_path_first<&copy_avx>(void*, void const*, unsigned long)+0xb>",
    "7: R_X86_64_PLT32 copy_short",
    *class_table_jump(0x10),
]
# Over copy_avx512bw: the masked move up to 64 bytes, the pair of 64-byte
# moves up to 128, the 64-byte medium path below a loaded bound (ordinary
# stores, aligned in its loop), then the class table.
SHORT_FIRST_BW_SYMBOL = "void* copy_tuned_short_path_first<&copy_avx512bw>(void*, void const*, unsigned long)"
GOOD_SHORT_FIRST_BW = [
    "0: cmp    $0x40,%rdx",
    "4: ja     30 <SYMBOL+0x30>",
    "6: mov    $0xffffffffffffffff,%rax",
    "d: bzhi   %rdx,%rax,%rax",
    "12: kmovq  %rax,%k1",
    "17: vmovdqu8 (%rsi),%zmm16{%k1}{z}",
    "1d: vmovdqu8 %zmm16,(%rdi){%k1}",
    "23: mov    %rdi,%rax",
    "26: ret",
    "30: cmp    $0x80,%rdx",
    "37: ja     60 <SYMBOL+0x60>",
    "39: vmovdqu64 (%rsi),%zmm16",
    "3f: vmovdqu64 -0x40(%rsi,%rdx,1),%zmm17",
    "47: vmovdqu64 %zmm16,(%rdi)",
    "4d: vmovdqu64 %zmm17,-0x40(%rdi,%rdx,1)",
    "55: mov    %rdi,%rax",
    "58: ret",
    "60: mov    0x0(%rip),%rcx",
    "63: R_X86_64_PC32 tuned_routes+0x4",
    "67: cmp    %rcx,%rdx",
    "6a: jae    114 <SYMBOL+0x114>",
    "70: cmp    $0x100,%rdx",
    "77: ja     a0 <SYMBOL+0xa0>",
    "79: vmovdqu64 (%rsi),%zmm16",
    "7f: vmovdqu64 0x40(%rsi),%zmm17",
    "86: vmovdqu64 -0x80(%rsi,%rdx,1),%zmm18",
    "8e: vmovdqu64 -0x40(%rsi,%rdx,1),%zmm19",
    "96: vmovdqu64 %zmm16,(%rdi)",
    "9c: mov    %rdi,%rax",
    "9f: ret",
    "a0: vmovdqu64 (%rsi),%zmm16",
    "a6: vmovdqu64 %zmm16,(%rdi)",
    "b0: vmovdqu64 (%rcx,%rax,1),%zmm17",
    "b7: vmovdqa64 %zmm17,(%r10,%rax,1)",
    "be: add    $0x100,%rax",
    "c2: jne    b0 <SYMBOL+0xb0>",
    "c4: vmovdqu64 -0x40(%rsi,%rdx,1),%zmm18",
    "cc: vmovdqu64 %zmm18,-0x40(%rdi,%rdx,1)",
    "d4: mov    %rdi,%rax",
    "d7: ret",
    *class_table_jump(0x114),
]
GOOD_SHORT_FIRST_BW = [line.replace("SYMBOL", SHORT_FIRST_BW_SYMBOL) for line in GOOD_SHORT_FIRST_BW]
# The variant before the medium path over copy_avx512bw: the short path,
# the variant's bulk path below a loaded bound (its non-temporal loop
# fenced), then (left out here) the medium path and the class table.
VARIANT_FIRST_BW_SYMBOL = "void* copy_tuned_variant_before_medium<&copy_avx512bw>(void*, void const*, unsigned long)"
GOOD_VARIANT_FIRST_BW = [
    "0: cmp    $0x40,%rdx",
    "4: ja     30 <SYMBOL+0x30>",
    "6: mov    $0xffffffffffffffff,%rax",
    "d: bzhi   %rdx,%rax,%rax",
    "12: kmovq  %rax,%k1",
    "17: vmovdqu8 (%rsi),%zmm16{%k1}{z}",
    "1d: vmovdqu8 %zmm16,(%rdi){%k1}",
    "23: mov    %rdi,%rax",
    "26: ret",
    "30: cmp    $0x80,%rdx",
    "37: ja     60 <SYMBOL+0x60>",
    "39: vmovdqu64 (%rsi),%zmm16",
    "3f: vmovdqu64 -0x40(%rsi,%rdx,1),%zmm17",
    "47: vmovdqu64 %zmm16,(%rdi)",
    "4d: vmovdqu64 %zmm17,-0x40(%rdi,%rdx,1)",
    "55: mov    %rdi,%rax",
    "58: ret",
    "60: mov    0x0(%rip),%rcx",
    "63: R_X86_64_PC32 tuned_routes+0x4",
    "67: cmp    %rcx,%rdx",
    "6a: jae    114 <SYMBOL+0x114>",
    "70: lea    (%rdx,%rdi,1),%rcx",
    "74: mov    0x0(%rip),%r9",
    "77: R_X86_64_PC32 nontemporal_threshold-0x4",
    "7b: and    $0xffffffffffffffc0,%rcx",
    "7f: sub    %rdi,%rcx",
    "82: mov    %rcx,%r8",
    "85: lea    (%rdi,%rcx,1),%r10",
    "89: add    %rsi,%rcx",
    "8c: and    $0xffffffffffffffc0,%r8",
    "90: mov    %r8,%rax",
    "93: neg    %rax",
    "96: cmp    %r8,%r9",
    "99: jae    d9 <SYMBOL+0xd9>",
    "9b: vmovdqu64 (%rsi),%zmm16",
    "a1: vmovdqu64 -0x40(%rsi,%rdx,1),%zmm17",
    "b0: vmovdqu64 (%rcx,%rax,1),%zmm18",
    "b7: vmovntdq %zmm18,(%r10,%rax,1)",
    "be: add    $0x40,%rax",
    "c2: jne    b0 <SYMBOL+0xb0>",
    "c4: sfence",
    "c7: vmovdqu64 %zmm16,(%rdi)",
    "cd: vmovdqu64 %zmm17,-0x40(%rdi,%rdx,1)",
    "d5: mov    %rdi,%rax",
    "d8: ret",
    "d9: vmovdqu64 (%rsi),%zmm16",
    "df: vmovdqu64 -0x40(%rsi,%rdx,1),%zmm17",
    "f0: vmovdqu64 (%rcx,%rax,1),%zmm18",
    "f7: vmovdqa64 %zmm18,(%r10,%rax,1)",
    "fe: add    $0x40,%rax",
    "102: jne    f0 <SYMBOL+0xf0>",
    "104: vmovdqu64 %zmm16,(%rdi)",
    "10a: vmovdqu64 %zmm17,-0x40(%rdi,%rdx,1)",
    "112: jmp    d5 <SYMBOL+0xd5>",
    *class_table_jump(0x114),
]
GOOD_VARIANT_FIRST_BW = [line.replace("SYMBOL", VARIANT_FIRST_BW_SYMBOL) for line in GOOD_VARIANT_FIRST_BW]
MEDIUM_AVX_SYMBOL = "(anonymous namespace)::copy_medium_avx_from_64_bytes(void*, void const*, unsigned long)"
# Two sizes: both ends, or a loop of aligned stores and the tail; VZEROUPPER
# before each return.
GOOD_MEDIUM_AVX = [
    "0: vmovups (%rsi),%ymm0",
    "4: cmp    $0x100,%rdx",
    "b: ja     30 <copy_medium_avx_from_64_bytes+0x30>",
    "d: vmovups %ymm0,(%rdi)",
    "11: vmovups -0x20(%rsi,%rdx,1),%ymm1",
    "17: vmovups %ymm1,-0x20(%rdi,%rdx,1)",
    "1d: vzeroupper",
    "20: ret",
    "30: vmovups %ymm0,(%rdi)",
    "34: vmovups (%rcx,%rax,1),%ymm2",
    "39: vmovaps %ymm2,(%r8,%rax,1)",
    "3f: add    $0x80,%rax",
    "45: jne    34 <copy_medium_avx_from_64_bytes+0x34>",
    "47: vmovups -0x20(%rsi,%rdx,1),%ymm1",
    "4d: vmovups %ymm1,-0x20(%rdi,%rdx,1)",
    "53: vzeroupper",
    "56: ret",
]
GOOD_MEDIUM_AVX512 = [
    "0: cmp    $0x3f,%rdx",
    "4: jbe    30 <copy_medium_avx512+0x30>",
    "a: vmovdqu64 (%rsi),%zmm16",
    "10: vmovdqu64 %zmm16,(%rdi)",
    "16: vmovdqu64 (%rcx,%rax,1),%zmm17",
    "1c: vmovdqa64 %zmm17,(%r8,%rax,1)",
    "22: add    $0x100,%rax",
    "28: jne    16 <copy_medium_avx512+0x16>",
    "2a: mov    %rdi,%rax",
    "2d: ret",
    "30: jmp    35 <copy_medium_avx512+0x35>",
    "31: R_X86_64_PLT32 copy_short",
]


class SizeClassesTest(unittest.TestCase):
    """The bounds come from the library's header, not from the script."""
    def test_reads_each_bound_of_the_header(self):
        self.assertEqual(dc.read_size_classes("inline constexpr std::uint64_t short_copy_end = 64;\n"
                                              "inline constexpr std::uint64_t pair_move_end = 129;"),
                         {"short_copy_end": 64, "pair_move_end": 129})
        self.assertEqual(set(dc.SIZE_CLASSES), {"short_copy_end", "masked_move_end", "pair_move_end"})
        self.assertEqual(dc.SHORT_COPY_LIMITS, (dc.SIZE_CLASSES["short_copy_end"] - 1,
                                                dc.SIZE_CLASSES["short_copy_end"]))


class TuningTest(RuleCase):
    def test_well_formed_routines_pass(self):
        self.assert_clean("copy_tuned", GOOD_COPY_TUNED)
        self.assert_clean(MEDIUM_AVX_SYMBOL, GOOD_MEDIUM_AVX)
        self.assert_clean("copy_medium_avx512", GOOD_MEDIUM_AVX512)
        self.assert_clean("copy_string_move", GOOD_MOVSB)

    def test_copy_tuned_faults(self):
        self.assert_faults("copy_tuned", {
            "a call": (replaced(GOOD_COPY_TUNED, "13: jmp    *%rax", "13: call   *%rax") + ["15: ret"], "calls:"),
            "a vector register": (inserted(GOOD_COPY_TUNED, "7: cmp    %rax,%rdx", "6: movq   %xmm0,%rax"),
                                  "uses xmm"),
            "no count test first": (["0: test   %rdx,%rdx", *GOOD_COPY_TUNED], "does not open"),
            "a store before the jump": (inserted(GOOD_COPY_TUNED, "13: jmp    *%rax", "12: mov    %rdx,(%rdi)"),
                                        "on the way to the indirect jump"),
            "memcpy": (replaced(GOOD_COPY_TUNED, "13: jmp    *%rax", "13: jmp    18 <copy_tuned+0x18>")
                       + ["14: R_X86_64_PLT32 memcpy"], "calls the C library's copy"),
            "a loop over the routes": (inserted(GOOD_COPY_TUNED, "46: jmp    *(%r8,%rax,8)",
                                                "44: jb     18 <copy_tuned+0x18>"), "loops"),
            "the route loaded, then jumped to": (replaced(GOOD_COPY_TUNED, "46: jmp    *(%r8,%rax,8)",
                                                          "46: jmp    *%rax"), "class table"),
        })

    def test_tuned_over_faults(self):
        self.assert_clean(TUNED_OVER_SYMBOL, GOOD_TUNED_OVER)
        self.assert_faults(TUNED_OVER_SYMBOL, {
            "the variant loaded, an indirect jump":
                (replaced(replaced(GOOD_TUNED_OVER, "c: jmp    11 <void* copy_tuned_routes_first<&copy_avx512bw>(void*, void const*, unsigned long)+0x11>",
                                   "c: mov    0x0(%rip),%rax"), "d: R_X86_64_PLT32 copy_avx512bw",
                          "f: R_X86_64_PC32 tuned_routes+0x4") + ["13: jmp    *%rax"], "never jumps to copy_avx512bw"),
            "another variant": (replaced(GOOD_TUNED_OVER, "d: R_X86_64_PLT32 copy_avx512bw",
                                         "d: R_X86_64_PLT32 copy_avx512f"), "never jumps to copy_avx512bw"),
            "a call": (replaced(GOOD_TUNED_OVER, "c: jmp    11 <void* copy_tuned_routes_first<&copy_avx512bw>(void*, void const*, unsigned long)+0x11>",
                                "c: call   11 <void* copy_tuned_routes_first<&copy_avx512bw>(void*, void const*, unsigned long)+0x11>") + ["12: ret"], "calls:"),
            "no count test first": (["0: test   %rdx,%rdx", *GOOD_TUNED_OVER], "does not open"),
            "a second load": (inserted(GOOD_TUNED_OVER, "c: jmp    11 <void* copy_tuned_routes_first<&copy_avx512bw>(void*, void const*, unsigned long)+0x11>",
                                       "b: mov    0x8(%rip),%rcx"), "loads more than the bound"),
            "a store before the jump": (inserted(GOOD_TUNED_OVER, "c: jmp    11 <void* copy_tuned_routes_first<&copy_avx512bw>(void*, void const*, unsigned long)+0x11>",
                                                 "b: mov    %rdx,(%rdi)"), "on the way to copy_avx512bw"),
            "a vector register": (inserted(GOOD_TUNED_OVER, "7: cmp    %rax,%rdx", "6: movq   %xmm0,%rax"),
                                  "uses xmm"),
            "no class table": (replaced(GOOD_TUNED_OVER, "46: jmp    *(%r8,%rax,8)", "46: call   *(%r8,%rax,8)")
                               + ["4a: ret"], "class table"),
        })

    def test_plan_read_after_the_short_path(self):
        check = dc.plan_read_after(dc.PAIR_MOVE_LAST)
        good = dc.parse_disassembly(routine(SHORT_FIRST_BW_SYMBOL, *GOOD_SHORT_FIRST_BW))[0]
        self.assertEqual(check(good), [])
        early = dc.parse_disassembly(routine(SHORT_FIRST_BW_SYMBOL, *inserted(
            GOOD_SHORT_FIRST_BW, "0: cmp    $0x40,%rdx", "0: mov    0x0(%rip),%rcx")))[0]
        self.assertTrue(any("reads before comparing" in problem for problem in check(early)))
        never = dc.parse_disassembly(routine(SHORT_FIRST_BW_SYMBOL, *replaced(
            GOOD_SHORT_FIRST_BW, "30: cmp    $0x80,%rdx", "30: cmp    $0x100,%rdx")))[0]
        self.assertTrue(check(never))

    def test_short_path_first(self):
        self.assert_clean(SHORT_FIRST_SYMBOL, GOOD_SHORT_FIRST)
        self.assert_clean(SHORT_FIRST_BW_SYMBOL, GOOD_SHORT_FIRST_BW)
        self.assert_faults(SHORT_FIRST_SYMBOL, {
            "the plan's bound first": (GOOD_TUNED_OVER, "does not open with the variant's short-path test"),
            "the bound read on the short path": (inserted(GOOD_SHORT_FIRST, "0: cmp    $0x3f,%rdx",
                                                          "0: mov    0x0(%rip),%rcx"), "short-path test"),
            "another short copy": (replaced(GOOD_SHORT_FIRST, "7: R_X86_64_PLT32 copy_short",
                                            "7: R_X86_64_PLT32 copy_sse2_short"), "has no short path to copy_short"),
            "the short counts routed": (inserted(GOOD_SHORT_FIRST, "6: jmp    b <void* copy_tuned_short_path_first<&copy_avx>(void*, void const*, unsigned long)+0xb>",
                                                 "5: cmp    0x0(%rip),%rdx"), "on the short path"),
        })
        self.assert_faults(SHORT_FIRST_BW_SYMBOL, {
            "a low register": (replaced(GOOD_SHORT_FIRST_BW, "1d: vmovdqu8 %zmm16,(%rdi){%k1}",
                                        "1d: vmovdqu8 %zmm0,(%rdi){%k1}"), "zmm0"),
            "the limit of the others": (replaced(GOOD_SHORT_FIRST_BW, "0: cmp    $0x40,%rdx", "0: cmp    $0x3f,%rdx"),
                                        "short-path test"),
            "vzeroupper": (inserted(GOOD_SHORT_FIRST_BW, "26: ret", "23: vzeroupper"), "vzeroupper"),
            "the bound read on the pair's path": (inserted(GOOD_SHORT_FIRST_BW, "39: vmovdqu64 (%rsi),%zmm16",
                                                           "38: mov    0x0(%rip),%rcx"), "on the short path"),
            "a non-temporal store on the medium path": (replaced(GOOD_SHORT_FIRST_BW,
                                                                 "b7: vmovdqa64 %zmm17,(%r10,%rax,1)",
                                                                 "b7: vmovntdq %zmm17,(%r10,%rax,1)"),
                                                        "must not use vmovntdq"),
        })

    def test_variant_before_medium(self):
        self.assert_clean(VARIANT_FIRST_BW_SYMBOL, GOOD_VARIANT_FIRST_BW)
        self.assert_faults(VARIANT_FIRST_BW_SYMBOL, {
            "the non-temporal loop unfenced": (replaced(GOOD_VARIANT_FIRST_BW, "c4: sfence", "c4: nop"),
                                               "without sfence"),
            "the bound read on the pair's path": (inserted(GOOD_VARIANT_FIRST_BW, "39: vmovdqu64 (%rsi),%zmm16",
                                                           "38: mov    0x0(%rip),%rcx"), "on the short path"),
            "vzeroupper": (inserted(GOOD_VARIANT_FIRST_BW, "26: ret", "23: vzeroupper"), "vzeroupper"),
        })

    def test_medium_path_faults(self):
        self.assert_faults(MEDIUM_AVX_SYMBOL, {
            "a return without vzeroupper": (replaced(GOOD_MEDIUM_AVX, "1d: vzeroupper", "1d: nop"),
                                            "before vzeroupper"),
            "a non-temporal store": (replaced(GOOD_MEDIUM_AVX, "39: vmovaps %ymm2,(%r8,%rax,1)",
                                              "39: vmovntps %ymm2,(%r8,%rax,1)"), "must not use vmovntps"),
            "a 512-bit register": (replaced(GOOD_MEDIUM_AVX, "0: vmovups (%rsi),%ymm0", "0: vmovups (%rsi),%zmm0"),
                                   "uses zmm"),
            "256-bit after vzeroupper": (inserted(GOOD_MEDIUM_AVX, "20: ret", "1f: vmovups %ymm1,(%rdi)"),
                                         "256-bit register after vzeroupper"),
        })
        self.assert_faults("copy_medium_avx512", {
            "a low register": (replaced(GOOD_MEDIUM_AVX512, "10: vmovdqu64 %zmm16,(%rdi)", "10: vmovdqu64 %zmm0,(%rdi)"),
                               "below 16"),
            "vzeroupper": (inserted(GOOD_MEDIUM_AVX512, "2d: ret", "2c: vzeroupper"), "must not use vzeroupper"),
            "a non-temporal loop": (replaced(GOOD_MEDIUM_AVX512, "1c: vmovdqa64 %zmm17,(%r8,%rax,1)",
                                             "1c: vmovntdq %zmm17,(%r8,%rax,1)"), "must not use vmovntdq"),
            "no aligned stores": (replaced(GOOD_MEDIUM_AVX512, "1c: vmovdqa64 %zmm17,(%r8,%rax,1)",
                                           "1c: vmovdqu64 %zmm17,(%r8,%rax,1)"), "has no vmovdqa64"),
        })


GOOD_MASKED_PAIR = [
    "0: cmp    $0x3f,%rdx",
    "4: ja     30 <small_copy_moves::masked_load_masked_store(void*, void const*, unsigned long)+0x30>",
    "6: mov    $0xffffffffffffffff,%rax",
    "d: bzhi   %rdx,%rax,%rax",
    "12: kmovq  %rax,%k1",
    "17: vmovdqu8 (%rsi),%zmm16{%k1}{z}",
    "1d: vmovdqu8 %zmm16,(%rdi){%k1}",
    "23: mov    %rdi,%rax",
    "26: ret",
    "30: jmp    35 <small_copy_moves::masked_load_masked_store(void*, void const*, unsigned long)+0x35>",
    "31: R_X86_64_PLT32 copy_avx512f",
]


class SmallCopyMovesTest(unittest.TestCase):
    """The experiment's moves are checked with their own rule set."""
    SYMBOL = "small_copy_moves::masked_load_masked_store(void*, void const*, unsigned long)"

    def faults(self, lines):
        rules = [rule for rule in dc.SMALL_COPY_MOVES_RULES
                 if re.fullmatch(rule.pattern, dc.routine_name(self.SYMBOL))]
        return violations(routine(self.SYMBOL, *lines), rules)

    def test_the_masked_pair_passes(self):
        self.assertEqual(self.faults(GOOD_MASKED_PAIR), [])

    def test_each_fault_is_reported(self):
        good = GOOD_MASKED_PAIR
        for fault, (lines, expected) in {
            "plain store": (replaced(good, "1d: vmovdqu8 %zmm16,(%rdi){%k1}", "1d: vmovdqu64 %zmm16,(%rdi)"),
                            "vector instruction outside vmovdqu8"),
            "register below 16": (replaced(good, "17: vmovdqu8 (%rsi),%zmm16{%k1}{z}",
                                           "17: vmovdqu8 (%rsi),%zmm0{%k1}{z}"), "below 16"),
            "another long path": (replaced(good, "31: R_X86_64_PLT32 copy_avx512f", "31: R_X86_64_PLT32 copy_avx"),
                                  "never jumps to copy_avx512f"),
        }.items():
            with self.subTest(fault):
                self.assertTrue(any(expected in problem for problem in self.faults(lines)), self.faults(lines))


class OtherRulesTest(unittest.TestCase):
    def test_library_copy_calls_are_reported_by_relocation_and_by_annotation(self):
        rules = [dc.Rule(".*", [dc.no_library_copy_calls])]
        for lines in (["0: call   5 <f+0x5>", "1: R_X86_64_PLT32 memcpy", "5: ret"],
                      ["0: jmp    1000 <memmove@plt>"]):
            with self.subTest(lines[0]):
                self.assertEqual(len(violations(routine("f", *lines), rules)), 1)
        self.assertEqual(violations(routine("f", "0: call   5 <f+0x5>", "1: R_X86_64_PLT32 copy_short", "5: ret"),
                                    rules), [])

    def test_avx512_registers_below_16_and_vzeroupper_are_reported(self):
        rules = [dc.Rule("g", [dc.vector_registers_from(16), dc.forbids("vzeroupper")])]
        self.assertEqual(violations(routine("g", "0: vmovdqu64 (%rsi),%zmm16", "6: ret"), rules), [])
        self.assertEqual(len(violations(routine("g", "0: vmovdqu64 (%rsi),%zmm15", "6: ret"), rules)), 1)
        self.assertEqual(len(violations(routine("g", "0: vzeroupper", "3: ret"), rules)), 1)

    def test_instructions_beyond_sse2_are_told_from_baseline_ones(self):
        rules = [dc.Rule("h", [dc.no_instruction_beyond_sse2])]
        for instruction in ("pshufb %xmm1,%xmm0", "palignr $0x3,%xmm1,%xmm0", "popcnt %rax,%rax",
                            "crc32l %eax,%ecx", "tzcnt  %rax,%rax", "vmovups (%rsi),%xmm0", "vpxor  %xmm0,%xmm0,%xmm0",
                            "kmovq  %k1,%rax", "pminud %xmm1,%xmm0"):
            with self.subTest(instruction):
                self.assertEqual(len(violations(routine("h", f"0: {instruction}", "5: ret"), rules)), 1)
        for instruction in ("movdqa (%rsi),%xmm0", "pslldq $0x3,%xmm0", "shufps $0x39,%xmm1,%xmm1",
                            "movntdq %xmm0,(%rdi)", "movslq %edi,%rax", "bsf    %rax,%rax", "movsd  %xmm1,%xmm0"):
            with self.subTest(instruction):
                self.assertEqual(violations(routine("h", f"0: {instruction}", "5: ret"), rules), [])

    def test_a_rule_that_matches_no_routine_fails(self):
        self.assertEqual(len(violations(routine("h", "0: ret"), [dc.Rule("renamed", [])])), 1)

    def test_names_lose_parameters_and_a_template_return_type(self):
        for symbol, name in (("void* sse2_offset_handler<4u>(OffsetHandler const&)", "sse2_offset_handler<4u>"),
                             ("copy_remainder(unsigned char*, unsigned long)", "copy_remainder"),
                             ("void* f<unsigned int>(int)", "f<unsigned int>"),
                             ("(anonymous namespace)::copy_avx_from_64_bytes(void*)",
                              "{anonymous}::copy_avx_from_64_bytes"),
                             ("fast_copy", "fast_copy")):
            with self.subTest(symbol):
                self.assertEqual(dc.routine_name(symbol), name)


if __name__ == "__main__":
    unittest.main()
