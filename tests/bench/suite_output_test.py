#!/usr/bin/env python3
"""Runs copy_suite on a few sizes with a tiny minimum time and checks its
JSON output: a result for exactly the routines this processor can run at
every size and offset pair they accept, with both counters, a clean copy and
the context that explains the tick, the routines left out and the canary.
No timing is judged.

Environment: COPY_SUITE and COPYLIB_INFO name the programs; RUNNER, when set,
is a command that runs both (e.g. "qemu-x86_64 -cpu Haswell")."""

from __future__ import annotations

import json
import os
import re
import shlex
import subprocess
import tempfile
import unittest
from pathlib import Path

SIZES = (1, 49, 64, 12289)  # 49 and 12289: odd sizes of the grid
OFFSET_PAIRS = ((0, 0), (7, 7), (0, 33))
ALWAYS = ("fast_copy", "memcpy", "copy_movsb", "load_store_loop_64", "copy_sse2", "copy_sse2_unaligned",
          "copy_short")
# Routine and the instruction-set level it needs.
FROM_LEVEL = {"copy_ssse3": 6, "copy_stream_avx": 11, "copy_avx": 11, "copy_avx512f": 15, "copy_avx512bw": 16}


def runner() -> list[str]:
    return shlex.split(os.environ.get("RUNNER", ""))


def copylib_facts() -> dict[str, str]:
    output = subprocess.run(runner() + [os.environ["COPYLIB_INFO"]], capture_output=True, text=True,
                            check=True).stdout
    return dict(line.split(": ", 1) for line in output.splitlines())


def accepts(routine: str, size: int, offsets: tuple[int, int]) -> bool:
    if routine == "copy_short":
        return size <= 63
    if routine == "copy_stream_avx":
        return all(offset % 32 == 0 for offset in offsets)
    return True


def widest_loop(level: int) -> str:
    return "zmm" if level >= 15 else "ymm" if level >= 11 else "xmm"


class SuiteOutputTest(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.facts = copylib_facts()
        cls.level = int(cls.facts["instruction_set_level"])
        with tempfile.TemporaryDirectory() as folder:
            out = Path(folder) / "suite.json"
            size_filter = "|".join(str(size) for size in SIZES)
            result = subprocess.run(runner() + [os.environ["COPY_SUITE"], f"--benchmark_filter=/size:({size_filter})/dst:[0-9]+/src:[0-9]+$",
                                                "--benchmark_min_time=0.001", f"--benchmark_out={out}",
                                                "--benchmark_out_format=json"],
                                    capture_output=True, text=True, timeout=300)
            cls.result = result
            cls.document = json.loads(out.read_text()) if out.exists() else {}
        cls.benchmarks = cls.document.get("benchmarks", [])
        cls.context = cls.document.get("context", {})

    def runnable(self, routine: str) -> bool:
        return self.level >= FROM_LEVEL.get(routine, 0)

    def test_exits_cleanly(self):
        self.assertEqual(self.result.returncode, 0, self.result.stderr)

    def test_times_exactly_the_routines_and_cases_this_processor_can_run(self):
        expected = {f"{routine}/size:{size}/dst:{offsets[0]}/src:{offsets[1]}"
                    for routine in ALWAYS + tuple(FROM_LEVEL) if self.runnable(routine)
                    for size in SIZES for offsets in OFFSET_PAIRS if accepts(routine, size, offsets)}
        names = [entry["name"] for entry in self.benchmarks]
        self.assertEqual(len(names), len(set(names)))
        self.assertEqual(set(names), expected)

    def test_runs_the_routines_of_one_size_side_by_side(self):
        sizes = [int(entry["name"].split("/size:")[1].split("/")[0]) for entry in self.benchmarks]
        self.assertEqual(sizes, sorted(sizes))

    def test_every_result_has_both_counters_and_a_correct_copy(self):
        self.assertTrue(self.benchmarks)
        for entry in self.benchmarks:
            self.assertFalse(entry.get("error_occurred"), entry)
            self.assertGreater(entry["iterations"], 0, entry["name"])
            self.assertGreater(entry["bytes_per_second"], 0.0, entry["name"])
            self.assertGreater(entry["bytes_per_tick"], 0.0, entry["name"])

    def test_labels_name_the_bound_variant_and_the_loop_width(self):
        labels = {entry["name"].split("/")[0]: entry.get("label") for entry in self.benchmarks}
        self.assertEqual(labels["fast_copy"], self.facts["variant"])
        self.assertEqual(labels["load_store_loop_64"], widest_loop(self.level))

    def test_the_context_says_what_a_tick_is_and_what_copylib_found(self):
        self.assertIn("a tick is not a core cycle", self.context["bytes_per_tick"])
        self.assertGreater(float(self.context["ticks_per_second"]), 0.0)
        self.assertEqual(self.context["copylib_fast_copy_variant"], self.facts["variant"])
        self.assertEqual(self.context["copylib_instruction_set_level"], self.facts["instruction_set_level"])
        for level in range(1, 5):
            key = f"data_cache_size_{level}"
            self.assertEqual(self.context[f"copylib_{key}"], self.facts[key])

    def test_the_canary_is_read_at_both_ends_and_reported_in_both_outputs(self):
        pattern = r"cache \d+\.\d%, memory \d+\.\d% over (\d+) samples"
        found = re.fullmatch(pattern, self.context.get("canary", ""))
        self.assertIsNotNone(found, self.context.get("canary"))
        self.assertGreaterEqual(int(found.group(1)), 2)
        # The console's context comes first, so its canary line follows the tables.
        self.assertEqual(self.result.stdout.splitlines()[-1], "canary: " + self.context["canary"])

    def test_says_why_each_routine_left_out_is_skipped(self):
        skipped = {routine for routine in FROM_LEVEL if not self.runnable(routine)}
        self.assertEqual({key[len("skipped_"):] for key in self.context if key.startswith("skipped_")}, skipped)
        for routine in skipped:
            self.assertIn("needs", self.context[f"skipped_{routine}"])
            self.assertIn(f"skipping {routine}: needs", self.result.stderr)


if __name__ == "__main__":
    unittest.main()
