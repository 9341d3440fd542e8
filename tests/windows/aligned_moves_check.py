#!/usr/bin/env python3
"""Checks that the Windows build of a library keeps the aligned vector moves
of the native build.

For every routine of the native library, counts its aligned vector loads and
stores (MOVDQA, MOVAPS and their VEX and EVEX forms, with a memory operand
other than the stack) and requires the same counts in the Windows build. A
cross-compiler that encodes aligned moves as unaligned ones (as Debian's
MinGW-w64 compiler does with the moves it generates itself) fails here.

Usage: aligned_moves_check.py NATIVE_OBJDUMP NATIVE_LIBRARY WINDOWS_OBJDUMP WINDOWS_LIBRARY
"""

from __future__ import annotations

import subprocess
import sys
from collections import Counter
from pathlib import Path

sys.path.insert(0, str(Path(__file__).resolve().parent.parent / "copylib"))
from disassembly_check import Routine, parse_disassembly  # noqa: E402

ALIGNED_MOVES = {"movdqa", "movaps", "movapd", "vmovdqa", "vmovaps", "vmovapd", "vmovdqa32", "vmovdqa64"}


def aligned_moves(routine: Routine) -> Counter[str]:
    return Counter(i.mnemonic for i in routine.instructions
                   if i.mnemonic in ALIGNED_MOVES and i.accesses_memory() and "%rsp" not in i.operands)


def moves_by_routine(objdump: str, library: str) -> dict[str, Counter[str]]:
    disassembly = subprocess.run([objdump, "-d", "-r", "--no-show-raw-insn", "-C", library],
                                 check=True, capture_output=True, text=True).stdout
    counts: dict[str, Counter[str]] = {}
    for routine in parse_disassembly(disassembly):
        counts.setdefault(routine.name, Counter()).update(aligned_moves(routine))
    return counts


def main() -> int:
    if len(sys.argv) != 5:
        print(__doc__.strip().splitlines()[-1])
        return 2
    native = moves_by_routine(sys.argv[1], sys.argv[2])
    windows = moves_by_routine(sys.argv[3], sys.argv[4])
    problems = [f"{name}: native {dict(counts)}, Windows {dict(windows.get(name, Counter()))}"
                for name, counts in sorted(native.items()) if counts and windows.get(name) != counts]
    for problem in problems:
        print(problem)
    checked = sum(1 for counts in native.values() if counts)
    print(f"{checked} routines with aligned moves compared, {len(problems)} differ")
    return 1 if problems else 0


if __name__ == "__main__":
    sys.exit(main())
