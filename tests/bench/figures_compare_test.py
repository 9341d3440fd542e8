#!/usr/bin/env python3
"""tools/results/figures.py on copy_suite's compare family, from a document
built here: the names it reads, the ticks and paired ratios of the pool
table with each mix's goal (the fleet mix 1.1, the others 1.0, in the L1
and L2 pools only; a user's file has none), the fixed-size table's places
and its 0.95 goal, and the other families' tables keeping the compare
results out."""

from __future__ import annotations

import sys
import unittest
from pathlib import Path

HERE = Path(__file__).resolve().parent
sys.path.insert(0, str(HERE.parent.parent / "tools" / "results"))
import figures_compare  # noqa: E402
from figures_test import report_of  # noqa: E402

HotCompare = figures_compare.HotCompare


def pool_entry(routine: str, distribution: str, pool: str, **counters) -> dict:
    return {"name": f"{routine}/distribution:{distribution}/pool:{pool}", "run_type": "iteration", **counters}


def pair(routine: str, rest: str, ratio: float, low: float, high: float) -> dict:
    return {"name": f"{routine}/{rest}", "run_type": "iteration", "ratio": ratio, "ratio_low": low,
            "ratio_high": high, "trials": 100}


DOCUMENT = {"benchmarks": [
    pool_entry("fast_compare", "memcmp-fleet", "L1", ticks_per_call=10.0, bytes_per_tick=3.0),
    pool_entry("memcmp", "memcmp-fleet", "L1", ticks_per_call=12.0, bytes_per_tick=2.5),
    pair("fast_compare_vs_memcmp", "distribution:memcmp-fleet/pool:L1", 1.05, 1.04, 1.06),
    pair("fast_compare_vs_memcmp", "distribution:memcmp-3/pool:L2", 1.01, 1.0, 1.02),
    pair("fast_compare_vs_memcmp", "distribution:memcmp-3/pool:LLC", 0.9, 0.89, 0.91),
    pair("fast_compare_vs_memcmp", "distribution:mine/pool:L1", 0.5, 0.4, 0.6),
    pair("fast_differ_vs_bcmp", "distribution:bcmp-fleet/pool:L2", 1.3, 1.2, 1.4),
    pair("fast_compare_vs_memcmp", "size:64/equal", 1.2, 1.1, 1.3),
    pair("fast_compare_vs_memcmp", "size:64/last", 0.9, 0.85, 0.97),
    pair("fast_differ_vs_bcmp", "size:4096/first", 1.0, 0.99, 1.01),
    {"name": "memcpy/distribution:database-1/pool:L1", "run_type": "iteration", "ticks_per_call": 5.0,
     "bytes_per_tick": 4.0, "calls_per_second": 1.0},
]}


class NamesTest(unittest.TestCase):
    def test_reads_the_fixed_size_cases_and_nothing_else(self):
        cases = {
            "memcmp/size:64/middle": HotCompare("memcmp", 64, "middle"),
            "fast_differ_vs_bcmp/size:1/equal": HotCompare("fast_differ_vs_bcmp", 1, "equal"),
            "memcmp/size:64/sideways": None,
            "memmove/size:64/first": None,
            "memcmp/size:x/first": None,
            "memcmp/distribution:memcmp-0/pool:L1": None,
        }
        for name, expected in cases.items():
            with self.subTest(name=name):
                self.assertEqual(figures_compare.parse_hot_name(name), expected)

    def test_goals_belong_to_the_shipped_mixes_in_the_l1_and_l2_pools(self):
        order = figures_compare.ORDER
        self.assertEqual(figures_compare.mix_goal(order, "memcmp-fleet", "L1"), 1.1)
        self.assertEqual(figures_compare.mix_goal(order, "memcmp-2", "L2"), 1.0)
        self.assertIsNone(figures_compare.mix_goal(order, "memcmp-2", "LLC"))
        self.assertIsNone(figures_compare.mix_goal(order, "mine", "L1"))
        self.assertIsNone(figures_compare.mix_goal(order, "bcmp-fleet", "L1"))


class ReportTest(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        status, cls.output = report_of(DOCUMENT)
        assert status == 0, cls.output

    def line_with(self, *parts: str) -> str:
        found = [line for line in self.output.splitlines() if all(part in line for part in parts)]
        self.assertEqual(len(found), 1, (parts, found))
        return found[0]

    def test_pool_rows_hold_ticks_ratio_interval_and_verdict(self):
        line = self.line_with("| memcmp-fleet | L1 |")
        self.assertIn("| 10.0 | 12.0 | 1.050 | 1.040 to 1.060 | MISS: < 1.1 |", line)
        self.assertTrue(self.line_with("| memcmp-3 | L2 |").endswith("| ok |"))
        self.assertTrue(self.line_with("| memcmp-3 | LLC |").endswith("|  |"))
        self.assertTrue(self.line_with("| mine | L1 |").endswith("|  |"))
        self.assertIn("goal missed by 1 mixes: memcmp-fleet in L1", self.output)
        self.assertIn("| bcmp-fleet | L2 | - | - | 1.300 |", self.output)

    def test_fixed_sizes_by_place_with_the_goal(self):
        line = self.line_with("| 64 B |")
        self.assertIn("1.200 (1.100 to 1.300)", line)
        self.assertIn("0.900 (0.850 to 0.970) MISS", line)
        self.assertIn("goal missed at 1 cases: 64 B last", self.output)
        self.assertIn("1.000 (0.990 to 1.010)", self.line_with("| 4 KiB |"))

    def test_the_copy_tables_keep_the_compare_results_out(self):
        copy_part = self.output.split("## compares")[0]
        self.assertNotIn("fast_compare", copy_part)
        self.assertIn("memcpy", copy_part)


if __name__ == "__main__":
    unittest.main()
