#!/usr/bin/env python3
"""Runs copy_suite's paired family on two sizes and two offset pairs and
checks its JSON output: one result per size and offset pair, whatever the
repetitions asked for; each routine's ratio to memcpy with an interval around
it; fast_copy against the best rival; the tuned binding's ratios with a plan
in the environment; and tools/results/figures.py showing them. No timing is
judged: the ratios' values are whatever this machine gives.

Environment: COPY_SUITE names the program."""

from __future__ import annotations

import json
import os
import subprocess
import sys
import tempfile
import unittest
from pathlib import Path

HERE = Path(__file__).resolve().parent
sys.path.insert(0, str(HERE.parent.parent / "tools" / "results"))
sys.path.insert(0, str(HERE))
from figures_test import report_of  # noqa: E402

SIZES = (1, 4096)
OFFSET_PAIRS = ((0, 0), (0, 33))
FILTER = "--benchmark_filter=^paired/size:(1|4096)/dst:0/src:(0|33)/"
RIVALS = ("fast_copy", "copy_movsb", "load_store_loop_64")
PLAN = {"COPYLIB_MEDIUM_COPY": "129-8K"}


def run_suite(folder: Path, *options: str,
              environment: dict[str, str] | None = None) -> tuple[subprocess.CompletedProcess, dict]:
    out = folder / "paired.json"
    result = subprocess.run([os.environ["COPY_SUITE"], FILTER, *options, f"--benchmark_out={out}",
                             "--benchmark_out_format=json"], capture_output=True, text=True, timeout=300,
                            env={**os.environ, **(environment or {})})
    return result, json.loads(out.read_text()) if out.exists() else {}


class PairedFamilyTest(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        with tempfile.TemporaryDirectory() as folder:
            # Repetitions asked for: the paired family runs once all the same.
            cls.result, cls.document = run_suite(Path(folder), "--benchmark_repetitions=3")
            cls.tuned_result, cls.tuned_document = run_suite(Path(folder), environment=PLAN)
        cls.benchmarks = cls.document.get("benchmarks", [])

    def test_exits_cleanly(self):
        self.assertEqual(self.result.returncode, 0, self.result.stderr)
        self.assertEqual(self.tuned_result.returncode, 0, self.tuned_result.stderr)

    def test_one_result_per_size_and_offset_pair(self):
        names = [entry["name"] for entry in self.benchmarks]
        self.assertEqual(sorted(names), sorted(f"paired/size:{size}/dst:{offsets[0]}/src:{offsets[1]}"
                                               "/iterations:1/repeats:1"
                                               for size in SIZES for offsets in OFFSET_PAIRS))
        for entry in self.benchmarks:
            self.assertEqual(entry["run_type"], "iteration", entry["name"])
            self.assertFalse(entry.get("error_occurred"), entry)

    def test_each_ratio_lies_in_its_interval(self):
        for entry in self.benchmarks:
            self.assertGreaterEqual(entry["trials"], 1, entry["name"])
            for routine in RIVALS + ("fast_copy/best",):
                name = routine if "/" in routine else routine + "/memcpy"
                with self.subTest(benchmark=entry["name"], ratio=name):
                    self.assertGreater(entry[name], 0.0)
                    # Six trials give the first 95% interval of a median.
                    if entry["trials"] >= 6:
                        self.assertLessEqual(entry[name + "_low"], entry[name])
                        self.assertGreaterEqual(entry[name + "_high"], entry[name])

    def test_leaves_bytes_per_tick_to_the_other_families(self):
        for entry in self.benchmarks:
            self.assertNotIn("bytes_per_tick", entry, entry["name"])
            self.assertNotIn("memcpy/memcpy", entry, entry["name"])

    def test_the_label_names_the_best_rival_and_the_timing(self):
        for entry in self.benchmarks:
            label = entry.get("label", "")
            self.assertRegex(label, r"^best rival (memcpy|copy_movsb|load_store_loop_64), \d+ copies per timing, "
                                    r"(decided|budget spent|trial cap)$")

    def test_with_a_plan_the_tuned_binding_is_compared_too(self):
        for entry in self.tuned_document.get("benchmarks", []):
            with self.subTest(benchmark=entry["name"]):
                self.assertGreater(entry["fast_copy_tuned/memcpy"], 0.0)
                self.assertGreater(entry["fast_copy_tuned/fast_copy"], 0.0)
                # Against the routine its route ends in, called directly.
                self.assertGreater(entry["tuned_route/memcpy"], 0.0)
                self.assertGreater(entry["fast_copy_tuned/tuned_route"], 0.0)
        self.assertEqual(len(self.tuned_document.get("benchmarks", [])), len(SIZES) * len(OFFSET_PAIRS))
        for entry in self.benchmarks:
            self.assertNotIn("fast_copy_tuned/memcpy", entry, entry["name"])
            self.assertNotIn("fast_copy_tuned/tuned_route", entry, entry["name"])

    def test_figures_show_the_paired_ratios(self):
        status, text = report_of(self.tuned_document)
        self.assertEqual(status, 0)
        for offsets in OFFSET_PAIRS:
            self.assertIn(f"## destination offset {offsets[0]}, source offset {offsets[1]}", text)
        self.assertIn("paired fast/memcpy (95%)", text)
        self.assertIn("paired tuned/fast (95%)", text)
        four_kib = next(line for line in text.splitlines() if line.startswith("| 4 KiB"))
        paired_cell = [cell.strip() for cell in four_kib.strip("|").split("|")][7]
        self.assertRegex(paired_cell, r"^\d+\.\d{3} \((\d+\.\d{3}-\d+\.\d{3}|-)\)$")


if __name__ == "__main__":
    unittest.main()
