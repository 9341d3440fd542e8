#!/usr/bin/env python3
"""The disassembly rules catch what they are meant to catch: each case is a
small routine in objdump's format with one fault (or none)."""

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


def replaced(lines, old, new):
    return [new if line == old else line for line in lines]


def violations(text, rules):
    return dc.check_routines(dc.parse_disassembly(text), rules)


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

    def test_sse_only_rejects_vex_and_wide_registers(self):
        rules = [dc.Rule("h", [dc.sse_only])]
        self.assertEqual(violations(routine("h", "0: movups (%rsi),%xmm0", "3: ret"), rules), [])
        self.assertEqual(len(violations(routine("h", "0: vmovups (%rsi),%xmm0", "4: ret"), rules)), 1)

    def test_a_rule_that_matches_no_routine_fails(self):
        self.assertEqual(len(violations(routine("h", "0: ret"), [dc.Rule("renamed", [])])), 1)


if __name__ == "__main__":
    unittest.main()
