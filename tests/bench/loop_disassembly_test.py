#!/usr/bin/env python3
"""Reads the disassembly of the suite's baseline and C library wrappers: each
64-byte load/store loop moves vectors of its own width and calls nothing
(the compiler has not turned it into a memcpy call or a string move), and
system_memcpy, system_memmove and system_memset reach the C library's
memcpy, memmove and memset.

Usage: loop_disassembly_test.py OBJDUMP LOAD_STORE_LOOP_LIBRARY SYSTEM_MEMCPY_LIBRARY SYSTEM_MOVE_SET_LIBRARY"""

from __future__ import annotations

import re
import subprocess
import sys
import unittest

OBJDUMP, LOOP_LIBRARY, MEMCPY_LIBRARY, MOVE_SET_LIBRARY = "objdump", "", "", ""
SYMBOL = re.compile(r"^[0-9a-f]+ <([^>]+)>:$")


def routines(library: str) -> dict[str, list[str]]:
    """Symbol to its instruction lines (mnemonic and operands, relocations
    included), from objdump -d -r."""
    output = subprocess.run([OBJDUMP, "-d", "-r", "--no-show-raw-insn", library], capture_output=True,
                            text=True, check=True).stdout
    found: dict[str, list[str]] = {}
    current = None
    for line in output.splitlines():
        if match := SYMBOL.match(line):
            current = found.setdefault(match.group(1), [])
        elif current is not None and line.strip():
            current.append(line.split(":", 1)[-1].strip())
    return found


class LoadStoreLoopTest(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.routines = routines(LOOP_LIBRARY)

    def check_loop(self, name: str, register: str, wider: tuple[str, ...]):
        lines = self.routines[name]
        moves = [line for line in lines if re.match(r"v?mov(dqu|ups|dqa|aps)\S*\s", line) and f"%{register}" in line]
        self.assertGreaterEqual(len(moves), 2, "\n".join(lines))
        for line in lines:
            self.assertNotRegex(line, r"^(call|rep|jmp\s+\*|R_X86_64_PLT32)", name)
            if line.startswith("jmp"):
                self.assertRegex(line, rf"<{name}(\+0x[0-9a-f]+)?>$", "a jump out of the loop's own code")
            for other in wider:
                self.assertNotIn(f"%{other}", line, name)

    def test_the_xmm_loop_moves_16_bytes_at_a_time_and_calls_nothing(self):
        self.check_loop("load_store_loop_xmm", "xmm", ("ymm", "zmm"))

    def test_the_ymm_loop_moves_32_bytes_at_a_time_and_calls_nothing(self):
        self.check_loop("load_store_loop_ymm", "ymm", ("zmm",))

    def test_the_zmm_loop_moves_64_bytes_at_a_time_and_calls_nothing(self):
        self.check_loop("load_store_loop_zmm", "zmm", ())


class SystemWrapperTest(unittest.TestCase):
    def test_each_wrapper_calls_the_library_routine_and_moves_nothing_itself(self):
        for library, wrapper, routine in ((MEMCPY_LIBRARY, "system_memcpy", "memcpy"),
                                          (MOVE_SET_LIBRARY, "system_memmove", "memmove"),
                                          (MOVE_SET_LIBRARY, "system_memset", "memset")):
            with self.subTest(wrapper=wrapper):
                lines = routines(library)[wrapper]
                self.assertTrue(any(re.search(rf"R_X86_64_(PLT32|PC32)\s+{routine}\b", line) for line in lines),
                                "\n".join(lines))
                self.assertFalse([line for line in lines if "%xmm" in line or "%ymm" in line or line.startswith("rep")])


if __name__ == "__main__":
    OBJDUMP, LOOP_LIBRARY, MEMCPY_LIBRARY, MOVE_SET_LIBRARY = sys.argv[1:5]
    unittest.main(argv=sys.argv[:1] + sys.argv[5:])
