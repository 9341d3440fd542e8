#!/usr/bin/env python3
"""Runs small_copy_experiment briefly in small pools and checks what it
prints: every routine in every walk shape of the pools asked for, each with
its ticks per call and no error, the refusal of an unknown option, and the
ratio table tools/results/small_copy_ratios.py makes of the output. No timing is
judged. Skipped on a processor without AVX-512BW, where the program says so
and exits with 1.

Environment: SMALL_COPY_EXPERIMENT and COPYLIB_INFO name the programs."""

from __future__ import annotations

import json
import os
import subprocess
import sys
import tempfile
import unittest
from pathlib import Path

TOOLS = Path(__file__).resolve().parents[3] / "tools" / "results"
sys.path.insert(0, str(TOOLS))
import small_copy_ratios  # noqa: E402

ROUTINES = ("memcpy", "copy_avx512bw", "copy_avx512f", "masked_load_masked_store", "masked_load_full_store",
            "full_load_masked_store", "full_load_full_store", "overlapping_ends")
WALKS = ("packed", "source_shifted", "line_gap", "new_page")
DISTRIBUTIONS = ("logging", "service-2")
# Pools of 64 KiB and 256 KiB: the new-page walk needs two pages per slot and the slack.
CACHE_SIZES = "128K,512K,2M"


def level() -> int:
    output = subprocess.run([os.environ["COPYLIB_INFO"]], capture_output=True, text=True, check=True).stdout
    return int(dict(line.split(": ", 1) for line in output.splitlines())["instruction_set_level"])


def run(*arguments: str) -> subprocess.CompletedProcess:
    return subprocess.run([os.environ["SMALL_COPY_EXPERIMENT"], *arguments], capture_output=True, text=True,
                          timeout=300)


@unittest.skipIf(level() < 16, "the experiment needs AVX-512BW")
class SmallCopyExperimentTest(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.directory = tempfile.TemporaryDirectory()
        cls.out = Path(cls.directory.name) / "out.json"
        cls.result = run(f"--cache_sizes={CACHE_SIZES}", "--benchmark_filter=/pool:(L1|L2)/",
                         "--benchmark_min_time=0.001", "--benchmark_repetitions=2",
                         f"--benchmark_out={cls.out}", "--benchmark_out_format=json")
        cls.document = json.loads(cls.out.read_text()) if cls.out.exists() else {}

    @classmethod
    def tearDownClass(cls):
        cls.directory.cleanup()

    def test_runs_every_routine_in_every_walk_of_the_pools_asked_for(self):
        self.assertEqual(self.result.returncode, 0, self.result.stderr)
        names = {entry["run_name"] for entry in self.document["benchmarks"]}
        expected = {f"{routine}/distribution:{distribution}/pool:{pool}/walk:{walk}"
                    for routine in ROUTINES for distribution in DISTRIBUTIONS for pool in ("L1", "L2")
                    for walk in WALKS}
        self.assertEqual(names, expected)

    def test_each_result_has_its_ticks_and_no_error(self):
        for entry in self.document["benchmarks"]:
            with self.subTest(entry["name"]):
                self.assertFalse(entry.get("error_occurred"), entry.get("error_message"))
                self.assertGreater(entry["ticks_per_call"], 0)
        self.assertEqual(self.document["context"]["pool_L1"], str(64 * 1024))
        self.assertEqual(self.document["context"]["fast_copy_variant"], "copy_avx512bw")

    def test_the_ratio_table_has_a_row_per_pool_and_walk(self):
        table = subprocess.run([sys.executable, str(TOOLS / "small_copy_ratios.py"), str(self.out)],
                               capture_output=True, text=True, check=True).stdout
        rows = [line for line in table.splitlines() if line.startswith("| L")]
        self.assertEqual(len(rows), len(DISTRIBUTIONS) * 2 * len(WALKS))
        self.assertIn("copy_avx512bw", table)

    def test_an_unknown_option_is_refused(self):
        refused = run("--no_such_option")
        self.assertEqual(refused.returncode, 1)
        self.assertIn("no_such_option", refused.stderr)


class RatioTest(unittest.TestCase):
    """The ratios pair repetition i of a routine with repetition i of the baseline."""

    @staticmethod
    def entry(routine: str, repetition: int, ticks: float) -> dict:
        return {"run_name": f"{routine}/distribution:d/pool:cold/walk:packed", "run_type": "iteration",
                "repetition_index": repetition, "ticks_per_call": ticks}

    def test_median_and_range_of_the_paired_ratios(self):
        document = {"benchmarks": [self.entry("memcpy", 0, 40.0), self.entry("memcpy", 1, 50.0),
                                   self.entry("memcpy", 2, 20.0), self.entry("x", 0, 60.0),
                                   self.entry("x", 1, 50.0), self.entry("x", 2, 10.0),
                                   {"run_name": "x/distribution:d/pool:cold/walk:packed", "run_type": "aggregate",
                                    "aggregate_name": "median", "ticks_per_call": 99.0}]}
        table = small_copy_ratios.tables(small_copy_ratios.repetitions(document), "memcpy", None)
        self.assertIn("| cold | packed | 1.00 (0.50-1.50) |", table)


if __name__ == "__main__":
    unittest.main()
