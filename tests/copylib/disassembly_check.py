#!/usr/bin/env python3
"""Checks the instruction discipline of the built copy library.

Disassembles the library (objdump -d -r --no-show-raw-insn -C), splits it into
routines by symbol, builds each routine's control-flow graph, and applies the
rules of the RULES table to the routines whose names match. A compiler
upgrade or a refactor that, say, puts a VZEROUPPER into an AVX-512 variant,
moves a 256-bit instruction out of a loop or turns a loop into a memcpy call
fails here.

Usage: disassembly_check.py [--objdump PATH] LIBRARY
"""

from __future__ import annotations

import argparse
import re
import subprocess
import sys
from dataclasses import dataclass, field
from typing import Callable, Iterable

# ---------------------------------------------------------------------------
# Reading the disassembly

PREFIXES = {"bnd", "notrack", "rep", "repz", "repe", "repnz", "repne", "lock", "data16", "cs", "ds", "addr32"}
VECTOR_REGISTER = re.compile(r"%([xyz]mm)(\d+)")


@dataclass
class Instruction:
    address: int
    mnemonic: str
    operands: str
    symbol: str | None = None  # call or jump target named by a relocation or annotation

    def registers(self) -> list[tuple[str, int]]:
        return [(kind, int(number)) for kind, number in VECTOR_REGISTER.findall(self.operands)]

    def uses(self, *kinds: str) -> bool:
        return any(kind in kinds for kind, _ in self.registers())

    def is_vector(self) -> bool:
        return bool(self.registers())

    def __str__(self) -> str:
        return f"{self.address:x}: {self.mnemonic} {self.operands}".rstrip()


@dataclass
class Routine:
    name: str  # demangled, without the parameter list
    instructions: list[Instruction] = field(default_factory=list)

    def index_of(self, address: int) -> int | None:
        for index, instruction in enumerate(self.instructions):
            if instruction.address == address:
                return index
        return None


ROUTINE_HEADER = re.compile(r"^[0-9a-f]+ <(.+)>:$")
INSTRUCTION_LINE = re.compile(r"^\s*([0-9a-f]+):\t(.*)$")
RELOCATION_LINE = re.compile(r"^\s*[0-9a-f]+: (R_X86_64_\w+)\s+(.+?)(?:[-+]0x[0-9a-f]+)?$")
ANNOTATION = re.compile(r"<([^>+]+)(?:\+0x[0-9a-f]+)?>")


def routine_name(symbol: str) -> str:
    """The demangled name without its parameter list."""
    plain = symbol.replace("(anonymous namespace)", "{anonymous}")
    return plain.split("(", 1)[0]


def parse_disassembly(text: str) -> list[Routine]:
    routines: list[Routine] = []
    current: Routine | None = None
    for line in text.splitlines():
        if header := ROUTINE_HEADER.match(line):
            current = Routine(routine_name(header.group(1)))
            routines.append(current)
            continue
        if current is None:
            continue
        if relocation := RELOCATION_LINE.match(line):
            if current.instructions:
                current.instructions[-1].symbol = relocation.group(2)
            continue
        if instruction := INSTRUCTION_LINE.match(line):
            words = instruction.group(2).split(None, 1)
            while len(words) == 2 and words[0] in PREFIXES:
                words = words[1].split(None, 1)
            if not words or words[0] in PREFIXES or words[0] == "(bad)":
                continue
            mnemonic, operands = words[0], (words[1].strip() if len(words) == 2 else "")
            current.instructions.append(Instruction(int(instruction.group(1), 16), mnemonic, operands))
    # A transfer without a relocation whose address lies outside the routine
    # (in a linked binary, a call of another routine) is named by its
    # annotation.
    for routine in routines:
        addresses = {instruction.address for instruction in routine.instructions}
        for instruction in routine.instructions:
            if instruction.symbol is None and is_transfer(instruction):
                address = re.match(r"([0-9a-f]+)\b", instruction.operands)
                if address is None or int(address.group(1), 16) not in addresses:
                    annotation = ANNOTATION.search(instruction.operands)
                    instruction.symbol = annotation.group(1) if annotation else instruction.operands
    return routines


# ---------------------------------------------------------------------------
# Control flow

def is_transfer(instruction: Instruction) -> bool:
    return instruction.mnemonic.startswith(("j", "call", "loop"))


def is_call(instruction: Instruction) -> bool:
    return instruction.mnemonic.startswith("call")


def is_exit(instruction: Instruction) -> bool:
    """Leaves the routine: a return, a tail jump, a trap."""
    if instruction.mnemonic.startswith(("ret", "ud2", "hlt")):
        return True
    return instruction.mnemonic.startswith("jmp") and branch_target(instruction) is None


def branch_target(instruction: Instruction) -> int | None:
    """The address an intra-routine branch goes to, None for other transfers."""
    if not is_transfer(instruction) or is_call(instruction) or instruction.symbol is not None:
        return None
    match = re.match(r"([0-9a-f]+)\b", instruction.operands)
    return int(match.group(1), 16) if match else None


def successors(routine: Routine, index: int) -> list[int]:
    instruction = routine.instructions[index]
    if is_exit(instruction):
        return []
    following = [index + 1] if index + 1 < len(routine.instructions) else []
    target = branch_target(instruction)
    if target is None:
        return following
    target_index = routine.index_of(target)
    if target_index is None:
        return following if not instruction.mnemonic.startswith("jmp") else []
    if instruction.mnemonic.startswith("jmp"):
        return [target_index]
    return [target_index] + following


def predecessors(routine: Routine) -> dict[int, list[int]]:
    result: dict[int, list[int]] = {index: [] for index in range(len(routine.instructions))}
    for index in range(len(routine.instructions)):
        for successor in successors(routine, index):
            result[successor].append(index)
    return result


def reachable(starts: Iterable[int], edges: Callable[[int], Iterable[int]]) -> set[int]:
    seen: set[int] = set()
    work = list(starts)
    while work:
        index = work.pop()
        if index not in seen:
            seen.add(index)
            work.extend(edges(index))
    return seen


def first_on_every_path(routine: Routine, starts: Iterable[int], goal: Callable[[Instruction], bool],
                        forbidden: Callable[[Instruction], bool]) -> str | None:
    """Walks forward from starts; every path must meet goal before a forbidden
    instruction or an exit. Returns the first offending instruction found."""
    def edges(index: int) -> list[int]:
        return [] if goal(routine.instructions[index]) else successors(routine, index)
    for index in sorted(reachable(starts, edges)):
        instruction = routine.instructions[index]
        if not goal(instruction) and (forbidden(instruction) or is_exit(instruction)):
            return str(instruction)
    return None


def loops(routine: Routine) -> list[set[int]]:
    """The cycles of the control flow: sets of instructions that can all
    reach one another."""
    reach = [reachable(successors(routine, index), lambda i: successors(routine, i))
             for index in range(len(routine.instructions))]
    found: list[set[int]] = []
    for index in range(len(routine.instructions)):
        if index in reach[index] and not any(index in loop for loop in found):
            found.append({other for other in reach[index] if index in reach[other]})
    return found


# ---------------------------------------------------------------------------
# Rules: each takes a routine and returns a list of violations.

Check = Callable[[Routine], list[str]]
LIBRARY_COPY = re.compile(r"(^|[^\w])(__)?mem(cpy|move)")


def no_library_copy_calls(routine: Routine) -> list[str]:
    return [f"calls the C library's copy: {i} -> {i.symbol}" for i in routine.instructions
            if i.symbol and LIBRARY_COPY.search(i.symbol)]


def requires(*mnemonics: str) -> Check:
    def check(routine: Routine) -> list[str]:
        present = {i.mnemonic for i in routine.instructions}
        return [f"has no {m}" for m in mnemonics if m not in present]
    return check


def forbids(*mnemonics: str) -> Check:
    def check(routine: Routine) -> list[str]:
        return [f"must not use {i.mnemonic}: {i}" for i in routine.instructions if i.mnemonic in mnemonics]
    return check


def no_registers(*kinds: str) -> Check:
    def check(routine: Routine) -> list[str]:
        return [f"uses {'/'.join(kinds)}: {i}" for i in routine.instructions if i.uses(*kinds)]
    return check


def sse_only(routine: Routine) -> list[str]:
    """128-bit legacy SSE and general-purpose instructions only."""
    return [f"not SSE or general-purpose: {i}" for i in routine.instructions
            if i.uses("ymm", "zmm") or i.mnemonic.startswith(("v", "k"))]


def vector_registers_from(lowest: int) -> Check:
    def check(routine: Routine) -> list[str]:
        return [f"uses a vector register below {lowest}: {i}" for i in routine.instructions
                if any(number < lowest for _, number in i.registers())]
    return check


def wide_registers_only_in_loops(routine: Routine) -> list[str]:
    in_loops = set().union(*loops(routine))
    return [f"256-bit register outside a loop: {i}" for index, i in enumerate(routine.instructions)
            if i.uses("ymm", "zmm") and index not in in_loops]


def vzeroupper_after_wide_loops(routine: Routine) -> list[str]:
    """Every exit from a loop using 256-bit registers meets VZEROUPPER before
    any other vector instruction, call or return."""
    problems = []
    for loop in loops(routine):
        if not any(routine.instructions[index].uses("ymm", "zmm") for index in loop):
            continue
        exits = [s for index in loop for s in successors(routine, index) if s not in loop]
        failure = first_on_every_path(routine, exits, lambda i: i.mnemonic == "vzeroupper",
                                      lambda i: i.is_vector() or is_call(i))
        if failure:
            problems.append(f"loop at {routine.instructions[min(loop)].address:x} reaches {failure} "
                            "before vzeroupper")
    return problems


def no_wide_after_vzeroupper(routine: Routine) -> list[str]:
    starts = [s for index, i in enumerate(routine.instructions) if i.mnemonic == "vzeroupper"
              for s in successors(routine, index)]
    return [f"256-bit register after vzeroupper: {routine.instructions[index]}"
            for index in sorted(reachable(starts, lambda index: successors(routine, index)))
            if routine.instructions[index].uses("ymm", "zmm")]


def short_path_clean(callee: str) -> Check:
    """The path to callee (a call or a tail jump) runs no 256/512-bit
    instruction and no VZEROUPPER."""
    def check(routine: Routine) -> list[str]:
        transfers = [index for index, i in enumerate(routine.instructions)
                     if i.symbol and routine_name(i.symbol) == callee]
        if not transfers:
            return [f"never reaches {callee}"]
        incoming = predecessors(routine)
        return [f"on the path to {callee}: {routine.instructions[index]}"
                for index in sorted(reachable(transfers, lambda index: incoming[index]))
                if routine.instructions[index].uses("ymm", "zmm") or
                routine.instructions[index].mnemonic == "vzeroupper"]
    return check


def nontemporal_stores_fenced(routine: Routine) -> list[str]:
    """Every path from a non-temporal store to an exit passes SFENCE."""
    starts = [s for index, i in enumerate(routine.instructions) if i.mnemonic.startswith(("movnt", "vmovnt"))
              for s in successors(routine, index)]
    failure = first_on_every_path(routine, starts, lambda i: i.mnemonic in ("sfence", "mfence"), lambda i: False)
    return [f"non-temporal stores reach {failure} without sfence"] if failure else []


# ---------------------------------------------------------------------------
# The rules per routine. A row applies its checks to every routine whose name
# matches its pattern in full, and fails when none does (a renamed routine
# must not escape its rules). Rows for further routines, e.g. the offset
# handlers, are added here: forbids("palignr") for the SSE2 and non-temporal
# tables, requires("palignr") for the SSSE3 one, requires("movntdq") or
# requires("movntps") with nontemporal_stores_fenced for the non-temporal one.

@dataclass
class Rule:
    pattern: str
    checks: list[Check]


AVX_BLOCKS = r"\{anonymous\}::copy_avx_from_64_bytes"

RULES = [
    Rule(r".*", [no_library_copy_calls]),
    Rule(r"copy_short|copy_block_tail", [sse_only]),
    Rule(r"copy_sse2_unaligned", [no_registers("ymm", "zmm"), forbids("vzeroupper"),
                                  requires("movups", "movaps", "movntps", "sfence"), nontemporal_stores_fenced,
                                  short_path_clean("copy_short")]),
    # copy_avx tests the count and jumps to copy_short or to the rest of it.
    Rule(r"copy_avx", [no_registers("ymm", "zmm"), forbids("vzeroupper"), short_path_clean("copy_short")]),
    Rule(AVX_BLOCKS, [no_registers("zmm"), requires("vmovups", "vmovaps", "vmovntps", "sfence", "vzeroupper"),
                      wide_registers_only_in_loops, vzeroupper_after_wide_loops, no_wide_after_vzeroupper,
                      nontemporal_stores_fenced]),
    Rule(r"copy_avx512(f|bw)", [forbids("vzeroupper"), no_registers("ymm"), vector_registers_from(16),
                                requires("vmovdqu64", "vmovdqa64", "vmovntdq", "sfence"),
                                nontemporal_stores_fenced]),
    Rule(r"copy_avx512f", [short_path_clean("copy_short")]),
    Rule(r"copy_avx512bw", [requires("bzhi", "kmovq", "vmovdqu8")]),
]


def check_routines(routines: list[Routine], rules: list[Rule]) -> list[str]:
    problems = []
    for rule in rules:
        matching = [r for r in routines if re.fullmatch(rule.pattern, r.name)]
        if not matching:
            problems.append(f"no routine matches {rule.pattern!r}")
        for routine in matching:
            for check in rule.checks:
                problems.extend(f"{routine.name}: {problem}" for problem in check(routine))
    return problems


def main() -> int:
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--objdump", default="objdump")
    parser.add_argument("library")
    arguments = parser.parse_args()
    disassembly = subprocess.run([arguments.objdump, "-d", "-r", "--no-show-raw-insn", "-C", arguments.library],
                                 check=True, capture_output=True, text=True).stdout
    routines = parse_disassembly(disassembly)
    problems = check_routines(routines, RULES)
    for problem in problems:
        print(problem)
    checked = sum(1 for r in routines if any(re.fullmatch(rule.pattern, r.name) for rule in RULES[1:]))
    print(f"{len(routines)} routines read, {checked} under specific rules, {len(problems)} violations")
    return 1 if problems else 0


if __name__ == "__main__":
    sys.exit(main())
