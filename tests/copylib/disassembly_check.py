#!/usr/bin/env python3
"""Checks the instruction discipline of the built copy library and kernels.

Disassembles the libraries (objdump -d -r --no-show-raw-insn -C), splits them
into routines by symbol, builds each routine's control-flow graph, and applies
the rules of the RULES table to the routines whose names match. A compiler
upgrade or a refactor that, say, puts a VZEROUPPER into an AVX-512 variant,
moves a 256-bit instruction out of a loop, turns an SSE2 shift pair into
PALIGNR or a loop into a memcpy call fails here.

Usage: disassembly_check.py [--objdump PATH] [--rules library|small_copy_moves] LIBRARY...
"""

from __future__ import annotations

import argparse
import re
import subprocess
import sys
from dataclasses import dataclass, field
from pathlib import Path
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
    prefixes: tuple[str, ...] = ()
    symbol: str | None = None  # what a relocation or a transfer's annotation names

    def registers(self) -> list[tuple[str, int]]:
        return [(kind, int(number)) for kind, number in VECTOR_REGISTER.findall(self.operands)]

    def uses(self, *kinds: str) -> bool:
        return any(kind in kinds for kind, _ in self.registers())

    def is_vector(self) -> bool:
        return bool(self.registers())

    def operand_list(self) -> list[str]:
        """The operands, source first (AT&T order), without objdump's comment."""
        text = self.operands.split("#", 1)[0].strip()
        operands, depth, current = [], 0, ""
        for character in text:
            depth += {"(": 1, ")": -1}.get(character, 0)
            if character == "," and depth == 0:
                operands.append(current)
                current = ""
            else:
                current += character
        return operands + [current] if current else operands

    def immediate(self) -> int | None:
        operands = self.operand_list()
        return int(operands[0][1:], 0) if operands and operands[0].startswith("$") else None

    def accesses_memory(self) -> bool:
        return self.mnemonic != "lea" and not is_padding(self) and any("(" in o for o in self.operand_list())

    def stores_to_memory(self) -> bool:
        operands = self.operand_list()
        return len(operands) >= 2 and "(" in operands[-1]

    def __str__(self) -> str:
        return f"{self.address:x}: {' '.join(self.prefixes + (self.mnemonic,))} {self.operands}".rstrip()


@dataclass
class Routine:
    name: str  # demangled, without return type and parameter list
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
    """The demangled name without its parameter list and, for a function
    template, without the return type in front of it."""
    name = symbol.replace("(anonymous namespace)", "{anonymous}").split("(", 1)[0]
    depth, start = 0, 0
    for position, character in enumerate(name):
        depth += {"<": 1, ">": -1}.get(character, 0)
        if character == " " and depth == 0:
            start = position + 1
    return name[start:]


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
            prefixes: list[str] = []
            while len(words) == 2 and words[0] in PREFIXES:
                prefixes.append(words[0])
                words = words[1].split(None, 1)
            if not words or words[0] in PREFIXES or words[0] == "(bad)":
                continue
            mnemonic, operands = words[0], (words[1].strip() if len(words) == 2 else "")
            current.instructions.append(
                Instruction(int(instruction.group(1), 16), mnemonic, operands, tuple(prefixes)))
    # A transfer without a relocation whose address lies outside the routine
    # (in a linked binary, a call of another routine) is named by its
    # annotation, and so is a RIP-relative operand without one (in a shared
    # library, the variable it reads).
    for routine in routines:
        addresses = {instruction.address for instruction in routine.instructions}
        for instruction in routine.instructions:
            if instruction.symbol is None and "(%rip)" in instruction.operands:
                if annotation := ANNOTATION.search(instruction.operands):
                    instruction.symbol = annotation.group(1)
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


def is_indirect(instruction: Instruction) -> bool:
    return is_transfer(instruction) and instruction.operands.startswith("*")


def is_padding(instruction: Instruction) -> bool:
    return (instruction.mnemonic.startswith("nop") or instruction.mnemonic == "int3" or
            (instruction.mnemonic == "xchg" and instruction.operands == "%ax,%ax"))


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


def paths_between(routine: Routine, starts: Iterable[int], goals: Iterable[int],
                  barrier: Callable[[Instruction], bool] = lambda i: False) -> set[int]:
    """The instructions on some path from starts to goals that does not pass
    a barrier instruction."""
    open_ = [index for index in range(len(routine.instructions)) if not barrier(routine.instructions[index])]
    allowed = set(open_)
    incoming = predecessors(routine)
    forward = reachable([s for s in starts if s in allowed],
                        lambda index: [s for s in successors(routine, index) if s in allowed])
    backward = reachable([g for g in goals if g in allowed],
                         lambda index: [p for p in incoming[index] if p in allowed])
    return forward & backward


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


def back_edges(routine: Routine, loop: set[int]) -> list[int]:
    """The branches inside a loop that go back to an earlier place in it."""
    return [index for index in sorted(loop)
            if (target := branch_target(routine.instructions[index])) is not None
            and (target_index := routine.index_of(target)) in loop and target_index <= index]


def loop_order(routine: Routine, loop: set[int]) -> list[int]:
    """A single-block loop's instructions in execution order, from the target
    of its back edge."""
    edges = back_edges(routine, loop)
    head = routine.index_of(branch_target(routine.instructions[edges[-1]])) if edges else min(loop)
    ordered = sorted(loop)
    return [index for index in ordered if index >= head] + [index for index in ordered if index < head]


# ---------------------------------------------------------------------------
# Rules: each takes a routine and returns a list of violations.

Check = Callable[[Routine], list[str]]
LIBRARY_COPY = re.compile(r"(^|[^\w])(__)?mem(cpy|move)")

# Instructions of the extensions after SSE2 that a compiler or an asm
# statement could bring into baseline code. VEX, EVEX and mask-register
# instructions are recognised by their first letter.
BEYOND_SSE2 = set("""
    addsubpd addsubps haddpd haddps hsubpd hsubps lddqu movddup movshdup movsldup fisttp monitor mwait
    pabsb pabsw pabsd palignr phaddw phaddd phaddsw phsubw phsubd phsubsw pmaddubsw pmulhrsw pshufb
    psignb psignw psignd
    blendpd blendps blendvpd blendvps dppd dpps extractps insertps movntdqa mpsadbw packusdw pblendvb
    pblendw pcmpeqq pextrb pextrd pextrq phminposuw pinsrb pinsrd pinsrq pmaxsb pmaxsd pmaxud pmaxuw
    pminsb pminsd pminud pminuw pmovsxbw pmovsxbd pmovsxbq pmovsxwd pmovsxwq pmovsxdq pmovzxbw
    pmovzxbd pmovzxbq pmovzxwd pmovzxwq pmovzxdq pmuldq pmulld ptest roundpd roundps roundsd roundss
    pcmpestri pcmpestrm pcmpistri pcmpistrm pcmpgtq crc32 popcnt extrq insertq movntsd movntss
    lzcnt tzcnt andn bextr blsi blsmsk blsr bzhi mulx pdep pext rorx sarx shlx shrx movbe adcx adox
    aesenc aesenclast aesdec aesdeclast aesimc aeskeygenassist pclmulqdq sha1rnds4 sha1nexte sha1msg1
    sha1msg2 sha256rnds2 sha256msg1 sha256msg2 rdrand rdseed
""".split())


def beyond_sse2(instruction: Instruction) -> bool:
    mnemonic = instruction.mnemonic
    return (instruction.uses("ymm", "zmm") or mnemonic in BEYOND_SSE2 or mnemonic.rstrip("bwlq") in BEYOND_SSE2 or
            (mnemonic.startswith("v") and mnemonic not in ("verr", "verw")) or mnemonic.startswith("k"))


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


def no_instruction_beyond_sse2(routine: Routine) -> list[str]:
    """Baseline x86-64 only: general-purpose, SSE and SSE2 instructions."""
    return [f"beyond SSE2: {i}" for i in routine.instructions if beyond_sse2(i)]


def no_instruction_beyond_sse2_but_bit_scans(routine: Routine) -> list[str]:
    """Baseline only, but TZCNT allowed: the compiler's form of a bit scan of
    a value known not to be 0. Its encoding is REP BSF, which a processor
    without BMI1 runs as BSF, with the same result for such a value."""
    return [f"beyond SSE2: {i}" for i in routine.instructions if beyond_sse2(i) and i.mnemonic != "tzcnt"]


@dataclass(frozen=True)
class VectorForm:
    """One allowed vector instruction: a mnemonic, optionally with its
    immediate or restricted to its register-to-register form."""
    mnemonic: str
    immediate: int | None = None
    register_form: bool = False

    @staticmethod
    def parse(text: str) -> VectorForm:
        """'movdqa', 'psrldq $3', 'movss %xmm,%xmm' (register form)."""
        mnemonic, _, rest = text.partition(" ")
        if rest.startswith("$"):
            return VectorForm(mnemonic, immediate=int(rest[1:], 0))
        return VectorForm(mnemonic, register_form=rest == "%xmm,%xmm")

    def matches(self, instruction: Instruction) -> bool:
        return (instruction.mnemonic == self.mnemonic and
                (self.immediate is None or instruction.immediate() == self.immediate) and
                not (self.register_form and instruction.accesses_memory()))

    def __str__(self) -> str:
        if self.immediate is not None:
            return f"{self.mnemonic} ${self.immediate}"
        return self.mnemonic + (" (register form)" if self.register_form else "")


def vector_instructions_are(*forms: str) -> Check:
    """Every vector instruction is one of forms, and each form is used."""
    allowed = [VectorForm.parse(text) for text in forms]
    def check(routine: Routine) -> list[str]:
        vector = [i for i in routine.instructions if i.is_vector()]
        problems = [f"vector instruction outside {', '.join(map(str, allowed))}: {i}" for i in vector
                    if not any(form.matches(i) for form in allowed)]
        return problems + [f"has no {form}" for form in allowed if not any(form.matches(i) for i in vector)]
    return check


def vector_stores_are(*mnemonics: str) -> Check:
    def check(routine: Routine) -> list[str]:
        return [f"stores with other than {'/'.join(mnemonics)}: {i}" for i in routine.instructions
                if i.is_vector() and i.stores_to_memory() and i.mnemonic not in mnemonics]
    return check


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


def vzeroupper_before_exits(routine: Routine) -> list[str]:
    """Every path from a 256-bit instruction meets VZEROUPPER before a call
    or an exit (a routine whose 256-bit moves are not confined to loops)."""
    starts = [s for index, i in enumerate(routine.instructions) if i.uses("ymm", "zmm")
              for s in successors(routine, index)]
    failure = first_on_every_path(routine, starts, lambda i: i.mnemonic == "vzeroupper", is_call)
    return [f"256-bit code reaches {failure} before vzeroupper"] if failure else []


def no_calls(routine: Routine) -> list[str]:
    return [f"calls: {i}" for i in routine.instructions if is_call(i)]


def small_counts_jump_straight_on(routine: Routine) -> list[str]:
    """The routine opens with one comparison of the count (%rdx) with a
    loaded bound and a branch; on one side, the next load feeds an indirect
    tail jump, with no store, call or vector instruction before it."""
    body = [i for i in routine.instructions if not is_padding(i)]
    if len(body) < 5 or body[0].mnemonic != "mov" or not (body[1].mnemonic == "cmp" and "%rdx" in body[1].operands) \
            or not body[2].mnemonic.startswith("j"):
        return ["does not open with a load, a comparison of the count and a branch: " +
                "; ".join(map(str, body[:3]))]
    jumps = [index for index, i in enumerate(routine.instructions) if i.mnemonic == "jmp" and is_indirect(i)]
    path = [routine.instructions[index] for index in sorted(paths_between(routine, [0], jumps))]
    problems = [f"on the way to the indirect jump: {i}" for i in path
                if i.stores_to_memory() or is_call(i) or i.is_vector()]
    if not jumps:
        problems.append("has no indirect tail jump")
    return problems


def small_counts_jump_directly_to(variant: str) -> Check:
    """The routine opens with a comparison of the count (%rdx), after at most
    one load, and a branch; the counts below the plan's routes then reach a
    direct jump to variant with no memory access but the bound's load, no
    store, call, indirect transfer or vector instruction."""
    def check(routine: Routine) -> list[str]:
        body = [i for i in routine.instructions if not is_padding(i)]
        start = 1 if body and body[0].mnemonic == "mov" else 0
        if len(body) < start + 3 or not (body[start].mnemonic == "cmp" and "%rdx" in body[start].operands) \
                or not body[start + 1].mnemonic.startswith("j"):
            return ["does not open with a comparison of the count and a branch: " +
                    "; ".join(map(str, body[:start + 2]))]
        jumps = [index for index in transfers_to(routine, variant)
                 if routine.instructions[index].mnemonic.startswith("j")]
        if not jumps:
            return [f"never jumps to {variant}"]
        path = [routine.instructions[index] for index in sorted(paths_between(routine, [0], jumps))]
        problems = [f"on the way to {variant}: {i}" for i in path
                    if i.stores_to_memory() or is_call(i) or i.is_vector() or is_indirect(i)]
        # A direct branch's annotation names a template with its parameters.
        loads = [i for i in path if i.accesses_memory() and not is_transfer(i)]
        if len(loads) > 1:
            problems.append(f"loads more than the bound on the way to {variant}: " + "; ".join(map(str, loads)))
        return problems
    return check


TABLE_JUMP = re.compile(r"\*(0x[0-9a-f]+)?\(%\w+,%\w+,8\)")


def routes_through_class_table(indirect_jumps: int, copy_loops: bool = False) -> Check:
    """The route is found in constant time: no loop (with copy_loops, none
    on the way to the table's jump), and the routine's indirect_jumps
    indirect transfers are tail jumps, the last of them through a table slot
    picked by an index register (jmp *d(%b,%i,8))."""
    def check(routine: Routine) -> list[str]:
        looping = set().union(*loops(routine)) if loops(routine) else set()
        if copy_loops:
            table = [index for index, i in enumerate(routine.instructions) if is_indirect(i)]
            looping &= paths_between(routine, [0], table)
        problems = [f"loops: {routine.instructions[min(looping)]}"] if looping else []
        indirect = [i for i in routine.instructions if is_indirect(i)]
        if len(indirect) != indirect_jumps or not all(i.mnemonic == "jmp" for i in indirect) \
                or not indirect or not TABLE_JUMP.fullmatch(indirect[-1].operands):
            problems.append("does not end in one jump through the class table: " + "; ".join(map(str, indirect)))
        return problems
    return check


def plan_read_after(limit: int) -> Check:
    """Nothing of the plan is read before the count is compared with limit
    (the end of the short path): in address order, no RIP-relative operand
    before the first comparison of the count (%rdx) with limit."""
    def check(routine: Routine) -> list[str]:
        compares = {f"${limit:#x},%rdx", f"${limit - 1:#x},%rdx"}
        for instruction in routine.instructions:
            if instruction.mnemonic == "cmp" and instruction.operands in compares:
                return []
            if "(%rip)" in instruction.operands:
                return [f"reads before comparing the count with {limit}: {instruction}"]
        return [f"never compares the count with {limit}"]
    return check


def opens_with_short_path_test(limits: tuple[int, ...]) -> Check:
    """Opens with the variant's own short-path test: a comparison of the
    count (%rdx) with one of limits, and a branch."""
    compares = {f"${limit:#x},%rdx" for limit in limits}
    def check(routine: Routine) -> list[str]:
        body = [i for i in routine.instructions if not is_padding(i)]
        if len(body) < 2 or not (body[0].mnemonic == "cmp" and body[0].operands in compares) \
                or not body[1].mnemonic.startswith("j"):
            return ["does not open with the variant's short-path test: " + "; ".join(map(str, body[:2]))]
        return []
    return check


def short_path_clean_up_to(limit: int) -> Check:
    """The short path, every path from the entry that does not branch past
    the comparison of the count (%rdx) with limit (its end), reads nothing
    in memory but the blocks and makes no call or indirect transfer: the
    plan costs the counts it copies nothing."""
    def check(routine: Routine) -> list[str]:
        instructions = routine.instructions
        compares = [index for index, i in enumerate(instructions)
                    if i.mnemonic == "cmp" and i.operands == f"${limit:#x},%rdx"]
        if not compares or compares[0] + 1 >= len(instructions):
            return [f"never compares the count with {limit:#x}"]
        beyond_address = branch_target(instructions[compares[0] + 1])
        beyond = routine.index_of(beyond_address) if beyond_address is not None else None
        if beyond is None:
            return [f"no branch past the short path after comparing the count with {limit:#x}"]
        returns = [index for index, i in enumerate(instructions) if i.mnemonic.startswith("ret")]
        path = paths_between(routine, [0], returns, barrier=lambda i: i is instructions[beyond])
        return [f"on the short path: {instructions[index]}" for index in sorted(path)
                if "(%rip)" in instructions[index].operands or instructions[index].symbol == "tuned_routes"
                or is_call(instructions[index]) or is_indirect(instructions[index])]
    return check


def short_path_first(limits: tuple[int, ...], callee: str | None) -> Check:
    """Opens with the variant's own short-path test; the short path (to a
    tail jump to callee, and to every return) reads nothing in memory but
    the blocks (no RIP-relative operand) and makes no call or indirect
    transfer: the plan costs the short counts nothing."""
    opens = opens_with_short_path_test(limits)
    def check(routine: Routine) -> list[str]:
        problems = opens(routine)
        if problems:
            return problems
        goals = [index for index, i in enumerate(routine.instructions) if i.mnemonic.startswith("ret")]
        if callee is not None:
            jumps = [index for index in transfers_to(routine, callee)
                     if routine.instructions[index].mnemonic.startswith("jmp")]
            if not jumps:
                return [f"has no short path to {callee}"]
            goals += jumps
        if not goals:
            return ["has no short path to a return"]
        path = [routine.instructions[index] for index in sorted(paths_between(routine, [0], goals))]
        return [f"on the short path: {i}" for i in path
                if "(%rip)" in i.operands or i.symbol == "tuned_routes" or is_call(i) or is_indirect(i)]
    return check


def transfers_to(routine: Routine, callee: str) -> list[int]:
    return [index for index, i in enumerate(routine.instructions) if i.symbol and routine_name(i.symbol) == callee]


def short_path_clean(callee: str) -> Check:
    """The path to callee (a call or a tail jump) runs no 256/512-bit
    instruction and no VZEROUPPER."""
    def check(routine: Routine) -> list[str]:
        transfers = transfers_to(routine, callee)
        if not transfers:
            return [f"never reaches {callee}"]
        incoming = predecessors(routine)
        return [f"on the path to {callee}: {routine.instructions[index]}"
                for index in sorted(reachable(transfers, lambda index: incoming[index]))
                if routine.instructions[index].uses("ymm", "zmm") or
                routine.instructions[index].mnemonic == "vzeroupper"]
    return check


def count_test_then_tail_jump(callee: str, limit: int) -> Check:
    """Counts below limit go straight to callee: a tail jump reached only
    through a comparison of the count (%rdx) with limit, with no store, call
    or vector instruction on the way."""
    compares = {f"${limit - 1:#x},%rdx", f"${limit:#x},%rdx"}
    def check(routine: Routine) -> list[str]:
        jumps = [index for index in transfers_to(routine, callee)
                 if routine.instructions[index].mnemonic.startswith("jmp")]
        if not jumps:
            return [f"never jumps to {callee}"]
        path = [routine.instructions[index] for index in sorted(paths_between(routine, [0], jumps))]
        problems = [f"on the way to {callee}: {i}" for i in path
                    if i.stores_to_memory() or is_call(i) or i.is_vector()]
        if not any(i.mnemonic == "cmp" and i.operands in compares for i in path):
            problems.append(f"reaches {callee} without comparing the count with {limit}")
        return problems
    return check


def short_path_uses_no(*kinds: str) -> Check:
    """The paths from the entry to a return that make no call (the short
    path, when the long one goes through a handler) use none of kinds."""
    def check(routine: Routine) -> list[str]:
        returns = [index for index, i in enumerate(routine.instructions) if i.mnemonic.startswith("ret")]
        path = paths_between(routine, [0], returns, barrier=is_call)
        if not path:
            return ["has no path to a return without a call"]
        return [f"uses {'/'.join(kinds)} on its short path: {routine.instructions[index]}"
                for index in sorted(path) if routine.instructions[index].uses(*kinds)]
    return check


def one_indirect_call_through_table(routine: Routine) -> list[str]:
    """Exactly one indirect transfer, a call through an indexed table of
    8-byte entries (call *(base,index,8))."""
    indirect = [i for i in routine.instructions if is_indirect(i)]
    table_calls = [i for i in indirect if is_call(i) and re.fullmatch(r"\*\(%\w+,%\w+,8\)", i.operands)]
    if len(table_calls) != 1:
        return [f"makes {len(table_calls)} indirect calls through a table, not one"]
    return [f"other indirect transfer: {i}" for i in indirect if i not in table_calls]


def loop_steps_by(step: int) -> Check:
    """Every loop closes with add $step,%reg and jne: one index counted up
    to 0, whose update also ends the loop."""
    def check(routine: Routine) -> list[str]:
        found = loops(routine)
        if not found:
            return ["has no loop"]
        problems = []
        for loop in found:
            for index in back_edges(routine, loop):
                branch = routine.instructions[index]
                update = routine.instructions[index - 1] if index > 0 else None
                if not (branch.mnemonic == "jne" and update is not None and update.mnemonic == "add" and
                        update.immediate() == step):
                    problems.append(f"loop back edge is not add ${step:#x} then jne: "
                                    f"{update if update else ''} / {branch}")
        return problems
    return check


def nontemporal_stores_fenced(routine: Routine) -> list[str]:
    """Every path from a non-temporal store to an exit passes SFENCE."""
    starts = [s for index, i in enumerate(routine.instructions) if i.mnemonic.startswith(("movnt", "vmovnt"))
              for s in successors(routine, index)]
    failure = first_on_every_path(routine, starts, lambda i: i.mnemonic in ("sfence", "mfence"), lambda i: False)
    return [f"non-temporal stores reach {failure} without sfence"] if failure else []


def forwards_through(pointer: str) -> Check:
    """One load of pointer and one indirect jump, and nothing else but
    padding: either jmp *pointer(%rip), or mov pointer(%rip),%reg followed
    by jmp *%reg. No frame, no test, no call."""
    def check(routine: Routine) -> list[str]:
        body = [i for i in routine.instructions if not is_padding(i)]
        fused = (len(body) == 1 and body[0].mnemonic == "jmp" and body[0].symbol == pointer and
                 body[0].operands.startswith("*") and body[0].operands.split("#")[0].strip().endswith("(%rip)"))
        split = (len(body) == 2 and body[0].mnemonic == "mov" and body[0].symbol == pointer and
                 body[0].operand_list()[0].endswith("(%rip)") and body[1].mnemonic == "jmp" and
                 body[1].operands == "*" + body[0].operand_list()[-1])
        if fused or split:
            return []
        return [f"is not one load of {pointer} and one indirect jump: " + "; ".join(map(str, body))]
    return check


def only_string_move(mnemonic: str) -> Check:
    """Every path runs REP <mnemonic>, and the routine makes no other memory
    access, no call, no tail jump and uses no vector register."""
    def is_string_move(i: Instruction) -> bool:
        return i.mnemonic == mnemonic and "rep" in i.prefixes
    def check(routine: Routine) -> list[str]:
        problems = [f"other than rep {mnemonic}: {i}" for i in routine.instructions if not is_string_move(i) and
                    (i.accesses_memory() or i.is_vector() or is_call(i) or
                     (i.mnemonic.startswith("jmp") and branch_target(i) is None))]
        failure = first_on_every_path(routine, [0], is_string_move, lambda i: False)
        if failure:
            problems.append(f"reaches {failure} without rep {mnemonic}")
        return problems
    return check


def memory_moves_in_order(loop: list[str], outside: list[str]) -> Check:
    """One loop; the prefetches and vector memory moves inside it, in the
    order the loop runs them, are `loop`, and those outside it are
    `outside`."""
    def moves(routine: Routine, indices: Iterable[int]) -> list[str]:
        instructions = [routine.instructions[index] for index in indices]
        return [i.mnemonic for i in instructions if i.mnemonic.startswith("prefetch") or
                (i.is_vector() and i.accesses_memory())]
    def check(routine: Routine) -> list[str]:
        found = loops(routine)
        if len(found) != 1:
            return [f"has {len(found)} loops, not one"]
        problems = []
        inside = moves(routine, loop_order(routine, found[0]))
        if inside != loop:
            problems.append(f"loop moves {inside}, not {loop}")
        rest = moves(routine, [index for index in range(len(routine.instructions)) if index not in found[0]])
        if rest != outside:
            problems.append(f"outside the loop moves {rest}, not {outside}")
        return problems
    return check


# ---------------------------------------------------------------------------
# The size classes, read from the header the library's code reads them from.

SIZE_CLASSES_HEADER = Path(__file__).resolve().parents[2] / "copylib" / "variants" / "size_classes.h"


def read_size_classes(text: str) -> dict[str, int]:
    """Each `inline constexpr std::uint64_t NAME = N;` of the header."""
    return {name: int(value) for name, value in
            re.findall(r"inline constexpr std::uint64_t (\w+) = (\d+);", text)}


SIZE_CLASSES = read_size_classes(SIZE_CLASSES_HEADER.read_text())
# The comparisons a short path's test compiles to: count < end as
# "cmp $end-1" (then jbe/ja), or count <= end-1 as "cmp $end" (jb/jae).
SHORT_COPY_LIMITS = (SIZE_CLASSES["short_copy_end"] - 1, SIZE_CLASSES["short_copy_end"])
MASKED_MOVE_LIMITS = (SIZE_CLASSES["masked_move_end"] - 1,)
PAIR_MOVE_LAST = SIZE_CLASSES["pair_move_end"] - 1


# ---------------------------------------------------------------------------
# The rules per routine. A row applies its checks to every routine whose name
# matches its pattern in full, and fails when none does (a renamed routine
# must not escape its rules).

@dataclass
class Rule:
    pattern: str
    checks: list[Check]


AVX_BLOCKS = r"\{anonymous\}::copy_avx_from_64_bytes"

# The misalignment variants and their handler tables.
HANDLERS = r"copy_aligned_blocks|(sse2|ssse3|nontemporal)_offset_handler<\d+u>"
MISALIGNMENT_FAMILY = rf"copy_sse2|copy_ssse3|copy_remainder|{HANDLERS}"
SSE2_FILES = r"copy_sse2|copy_remainder|copy_aligned_blocks|(sse2|nontemporal)_offset_handler<\d+u>"
BYTE_SHIFT_OFFSETS = [m for m in range(1, 16) if m % 4 != 0]
# Offsets 4, 8 and 12 merge 4-byte elements, with single-precision moves.
ELEMENT_MERGES = {
    4: ["movaps", "movss %xmm,%xmm", "shufps $0x39"],
    8: ["movaps", "movsd %xmm,%xmm", "shufps $0x4e"],
    12: ["movaps", "movss %xmm,%xmm", "shufps $0x93"],
}


def sse2_merge(m: int) -> list[str]:
    """The loads and merge of offset m in the SSE2 and non-temporal tables."""
    return ELEMENT_MERGES.get(m, ["movdqa", f"psrldq ${m}", f"pslldq ${16 - m}", "por"])


def nontemporal_store(m: int) -> str:
    return "movntps" if m % 4 == 0 else "movntdq"


MISALIGNMENT_RULES = [
    Rule(MISALIGNMENT_FAMILY, [no_registers("ymm", "zmm"), forbids("vzeroupper")]),
    Rule(SSE2_FILES, [no_instruction_beyond_sse2]),
    Rule(r"copy_remainder", [no_registers("xmm")]),
    Rule(r"copy_sse2", [short_path_uses_no("xmm"), one_indirect_call_through_table]),
    Rule(r"copy_ssse3", [count_test_then_tail_jump("copy_short", SIZE_CLASSES["short_copy_end"]),
                         one_indirect_call_through_table]),
    Rule(HANDLERS, [loop_steps_by(0x20)]),
    Rule(r"copy_aligned_blocks", [vector_instructions_are("movaps"), forbids("sfence")]),
    *[Rule(f"sse2_offset_handler<{m}u>", [vector_instructions_are(*sse2_merge(m))]) for m in range(1, 16)],
    *[Rule(f"ssse3_offset_handler<{m}u>", [vector_instructions_are("movdqa", f"palignr ${m}")])
      for m in range(1, 16)],
    Rule(r"nontemporal_offset_handler<0u>", [vector_instructions_are("movaps", "movntps"),
                                             vector_stores_are("movntps")]),
    *[Rule(f"nontemporal_offset_handler<{m}u>", [vector_instructions_are(*sse2_merge(m), nontemporal_store(m)),
                                                 vector_stores_are(nontemporal_store(m))]) for m in range(1, 16)],
    Rule(r"nontemporal_offset_handler<\d+u>", [nontemporal_stores_fenced]),
]

UNALIGNED_LOAD_RULES = [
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

MEDIUM_AVX_MOVES = r"\{anonymous\}::copy_medium_avx_from_64_bytes"

# The string move and the medium paths a tuning plan routes counts to, and
# the tuned entries, which route them: ordinary stores only on the medium
# paths, the VZEROUPPER discipline of the variant of the same instruction
# set, and no vector register and no call in copy_tuned, nor in its
# per-variant entries: the routes-first shape's small counts jump straight
# to their variant, the short-path-first shape's short counts see nothing of
# the plan; the routes are found in constant time, through the class table.
TUNED_VARIANTS = ["copy_sse2", "copy_ssse3", "copy_sse2_unaligned", "copy_avx", "copy_avx512f", "copy_avx512bw"]
# The short copy each variant below 64 bytes ends in (the AVX-512 variants'
# short paths run to 128 bytes with 64-byte moves of their own, checked apart).
SHORT_COPIES = {"copy_sse2": "copy_sse2_short", "copy_ssse3": "copy_short", "copy_sse2_unaligned": "copy_short",
                "copy_avx": "copy_short"}
TUNING_RULES = [
    Rule(r"copy_string_move", [only_string_move("movsb")]),
    Rule(r"copy_medium_avx512", [forbids("vzeroupper", "vmovntdq", "sfence"), no_registers("ymm"),
                                 vector_registers_from(16), requires("vmovdqu64", "vmovdqa64"),
                                 short_path_clean("copy_short")]),
    Rule(r"copy_medium_avx", [no_registers("ymm", "zmm"), forbids("vzeroupper"), short_path_clean("copy_short")]),
    Rule(MEDIUM_AVX_MOVES, [no_registers("zmm"), requires("vmovups", "vmovaps", "vzeroupper"),
                            forbids("vmovntps", "vmovntdq", "sfence"), vzeroupper_before_exits,
                            no_wide_after_vzeroupper, no_calls]),
    Rule(r"copy_tuned", [no_registers("xmm", "ymm", "zmm"), no_calls, small_counts_jump_straight_on,
                         routes_through_class_table(indirect_jumps=2)]),
    *[Rule(f"copy_tuned_routes_first<&{variant}>", [no_registers("xmm", "ymm", "zmm"), no_calls,
                                                     small_counts_jump_directly_to(variant),
                                                     routes_through_class_table(indirect_jumps=1)])
      for variant in TUNED_VARIANTS],
    *[Rule(f"copy_tuned_short_path_first<&{variant}>",
           [no_registers("xmm", "ymm", "zmm"), no_calls, short_path_first(SHORT_COPY_LIMITS, short),
            routes_through_class_table(indirect_jumps=1)])
      for variant, short in SHORT_COPIES.items()],
    # Over the AVX-512 variants: their short path, then the 64-byte medium
    # path inline below a loaded bound (copy_medium_avx512's discipline),
    # and the class table for the rest.
    Rule(r"copy_tuned_short_path_first<&copy_avx512(f|bw)>",
         [forbids("vzeroupper", "vmovntdq", "sfence"), no_registers("ymm"), vector_registers_from(16),
          requires("vmovdqu64", "vmovdqa64"), no_calls, routes_through_class_table(indirect_jumps=1, copy_loops=True),
          plan_read_after(PAIR_MOVE_LAST), short_path_clean_up_to(PAIR_MOVE_LAST)]),
    # The variant's bulk path first, out of line below its loaded bound: the
    # variants' discipline (the non-temporal loop fenced) as well.
    Rule(r"copy_tuned_variant_before_medium<&copy_avx512(f|bw)>",
         [forbids("vzeroupper"), no_registers("ymm"), vector_registers_from(16),
          requires("vmovdqu64", "vmovdqa64", "vmovntdq", "sfence"), nontemporal_stores_fenced, no_calls,
          routes_through_class_table(indirect_jumps=1, copy_loops=True),
          plan_read_after(PAIR_MOVE_LAST), short_path_clean_up_to(PAIR_MOVE_LAST)]),
    *[rule for shape in ("short_path_first", "variant_before_medium") for rule in (
        Rule(rf"copy_tuned_{shape}<&copy_avx512f>", [opens_with_short_path_test(SHORT_COPY_LIMITS)]),
        Rule(rf"copy_tuned_{shape}<&copy_avx512bw>",
             [requires("bzhi", "kmovq", "vmovdqu8"), opens_with_short_path_test(MASKED_MOVE_LIMITS)]))],
    Rule(r"copy_tuned_crowded", [no_registers("xmm", "ymm", "zmm"), no_calls]),
]

# fast_move's and fast_set's routines: one template at three widths. The
# 16-byte ones baseline only; the 32-byte ones leave every 256-bit path
# through VZEROUPPER; the 64-byte ones keep to zmm16-31 and byte masks, with
# no VZEROUPPER. Non-temporal stores fenced; no calls at all (no fill or move
# of the C library).
MOVE_SET_RULES = [
    Rule(r"(move|set)_(sse2|avx|avx512bw)", [no_calls, nontemporal_stores_fenced]),
    Rule(r"(move|set)_sse2", [no_instruction_beyond_sse2]),
    Rule(r"move_sse2", [requires("movdqu", "movntdq", "sfence")]),
    Rule(r"set_sse2", [requires("movups", "movntdq", "sfence")]),
    Rule(r"(move|set)_avx", [no_registers("zmm"), vzeroupper_before_exits, no_wide_after_vzeroupper,
                             forbids("kmovq", "vmovdqu8")]),
    Rule(r"move_avx", [requires("vmovdqu", "vmovntdq", "sfence", "vzeroupper")]),
    Rule(r"set_avx", [requires("vmovdqu", "vmovntdq", "sfence", "vzeroupper")]),
    Rule(r"(move|set)_avx512bw", [forbids("vzeroupper"), no_registers("ymm"), vector_registers_from(16),
                                  requires("vmovdqu64", "vmovntdq", "sfence")]),
    # Fills up to 64 bytes: one masked store.
    Rule(r"set_avx512bw", [requires("bzhi", "kmovq", "vmovdqu8")]),
    # Moves up to 64 bytes: one masked load and store, and plain pieces for
    # blocks less than 64 bytes apart (a masked store does not forward to the
    # next move's load of the bytes it wrote).
    Rule(r"move_avx512bw", [requires("bzhi", "kmovq", "vmovdqu8")]),
    # Fills past 64 bytes: plain overlapping stores, measured faster than
    # masked ones.
    Rule(r"set_avx512bw", [forbids("vpcmpltub")]),
    # Large disjoint moves: REP MOVSB, measured faster on the processors
    # this width is bound on; no other width and no fill uses it. Fills:
    # REP STOSB in the window the processor's string-store start opens;
    # no move uses it.
    Rule(r"move_avx512bw", [requires("movsb")]),
    Rule(r"move_(sse2|avx)", [forbids("movsb", "stos")]),
    Rule(r"move_avx512bw", [forbids("stos")]),
    Rule(r"set_(sse2|avx|avx512bw)", [forbids("movsb"), requires("stos")]),
]

# fast_compare's and fast_differ's routines: the same discipline per width.
# The 64-byte ones compare straight to mask registers, the blocks up to 64
# bytes through byte-masked loads; the 32-byte ones test 32 bytes with VPTEST
# and leave every 256-bit path through VZEROUPPER. No calls (no compare of
# the C library).
COMPARE_RULES = [
    Rule(r"(compare|differ)_(sse2|avx|avx512bw)", [no_calls, forbids("movsb", "stos", "cmpsb")]),
    Rule(r"(compare|differ)_sse2", [no_instruction_beyond_sse2_but_bit_scans, requires("pcmpeqb", "pmovmskb")]),
    Rule(r"(compare|differ)_avx", [no_registers("zmm"), vzeroupper_before_exits, no_wide_after_vzeroupper,
                                   forbids("kmovq", "vmovdqu8"), requires("vptest", "vzeroupper", "vpcmpeqb")]),
    Rule(r"(compare|differ)_avx512bw", [forbids("vzeroupper"), no_registers("ymm"), vector_registers_from(16),
                                        requires("bzhi", "kmovq", "vmovdqu8", "vpcmpneqb")]),
]

DISPATCH_RULES = [
    Rule(r"fast_copy", [forwards_through("fast_copy_target")]),
    # Run before the processor is known: baseline code only.
    Rule(r"fast_copy_dispatch", [no_instruction_beyond_sse2]),
    Rule(r"select_copy_variant|bind_fast_copy_target", [no_instruction_beyond_sse2]),
    Rule(r"fast_move", [forwards_through("fast_move_target")]),
    Rule(r"fast_set", [forwards_through("fast_set_target")]),
    Rule(r"fast_(move|set)_dispatch|select_(move|set)_routine|vector_width_for_processor",
         [no_instruction_beyond_sse2]),
    Rule(r"fast_compare", [forwards_through("fast_compare_target")]),
    Rule(r"fast_differ", [forwards_through("fast_differ_target")]),
    Rule(r"fast_(compare|differ)_dispatch|select_(compare|differ)_routine", [no_instruction_beyond_sse2]),
]

KERNEL_RULES = [
    Rule(r"copy_movsb", [only_string_move("movsb")]),
    Rule(r"set_stosb", [only_string_move("stos")]),
    Rule(r"copy_stream_avx", [memory_moves_in_order(loop=["prefetcht0", "vmovdqa", "vmovntdq", "vmovdqa", "vmovntdq"],
                                                    outside=["vmovdqa", "vmovntdq", "vmovdqa", "vmovntdq"]),
                              forbids("vmovdqu"), requires("sfence"), nontemporal_stores_fenced]),
]

# The moves of bench/experiments/small_copy_moves.cpp: each short path is the
# masked or plain move its name states, and 64 bytes and up go to copy_avx512f.
SMALL_COPY_MOVES = r"small_copy_moves::\w+"
SMALL_COPY_MOVES_RULES = [
    Rule(r".*", [no_library_copy_calls]),
    Rule(SMALL_COPY_MOVES, [forbids("vzeroupper"), vector_registers_from(16),
                            count_test_then_tail_jump("copy_avx512f", 64)]),
    Rule(r"small_copy_moves::masked_load_masked_store", [vector_instructions_are("vmovdqu8"),
                                                         requires("bzhi", "kmovq")]),
    Rule(r"small_copy_moves::masked_load_full_store", [vector_instructions_are("vmovdqu8", "vmovdqu64"),
                                                       vector_stores_are("vmovdqu64")]),
    Rule(r"small_copy_moves::full_load_masked_store", [vector_instructions_are("vmovdqu64", "vmovdqu8"),
                                                       vector_stores_are("vmovdqu8")]),
    Rule(r"small_copy_moves::full_load_full_store", [vector_instructions_are("vmovdqu64"), forbids("kmovq")]),
    Rule(r"small_copy_moves::overlapping_ends", [vector_instructions_are("vmovdqu64"), forbids("kmovq")]),
]

RULES = [
    # Every routine of every library checked.
    Rule(r".*", [no_library_copy_calls]),
    Rule(r"copy_short|copy_block_tail", [no_instruction_beyond_sse2]),
    Rule(r"copy_sse2_short", [no_instruction_beyond_sse2, no_registers("xmm", "ymm", "zmm")]),
    *MISALIGNMENT_RULES,
    *UNALIGNED_LOAD_RULES,
    *TUNING_RULES,
    *MOVE_SET_RULES,
    *COMPARE_RULES,
    *DISPATCH_RULES,
    *KERNEL_RULES,
]


RULE_SETS = {"library": RULES, "small_copy_moves": SMALL_COPY_MOVES_RULES}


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
    parser.add_argument("--rules", choices=sorted(RULE_SETS), default="library",
                        help="the rules to apply: the copy library's and kernels' (default) or an experiment's")
    parser.add_argument("libraries", nargs="+")
    arguments = parser.parse_args()
    disassembly = subprocess.run([arguments.objdump, "-d", "-r", "--no-show-raw-insn", "-C", *arguments.libraries],
                                 check=True, capture_output=True, text=True).stdout
    routines = parse_disassembly(disassembly)
    rules = RULE_SETS[arguments.rules]
    problems = check_routines(routines, rules)
    for problem in problems:
        print(problem)
    specific = [rule for rule in rules if rule.pattern != ".*"]
    checked = sum(1 for r in routines if any(re.fullmatch(rule.pattern, r.name) for rule in specific))
    print(f"{len(routines)} routines read, {checked} under specific rules, {len(problems)} violations")
    return 1 if problems else 0


if __name__ == "__main__":
    sys.exit(main())
