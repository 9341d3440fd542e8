#!/usr/bin/env python3
"""tools/results/figures.py on copy_suite's move and fill families, from a
small fixture (fixtures/move_set_results.json): the names it reads, the
medians, the paired ratios with their interval and the goals' verdicts, and
the copy family's tables keeping to copies."""

from __future__ import annotations

import json
import sys
import unittest
from pathlib import Path

HERE = Path(__file__).resolve().parent
sys.path.insert(0, str(HERE.parent.parent / "tools" / "results"))
import figures_move_set  # noqa: E402
import figures_workloads  # noqa: E402
from figures_test import report_of  # noqa: E402

FIXTURE = HERE / "fixtures" / "move_set_results.json"
HotCase = figures_move_set.HotCase


def section(output: str, heading: str) -> str:
    return output.split(heading + "\n", 1)[1].split("\n## ", 1)[0]


def rows(output: str, heading: str) -> dict[str, list[str]]:
    """Cells after the first (and for pool tables the second) column, by those columns."""
    found = {}
    for line in section(output, heading).splitlines():
        cells = [cell.strip() for cell in line.strip().strip("|").split("|")]
        if line.startswith("| ") and cells[0] not in ("size", "distribution"):
            pooled = "pool" in heading
            found[" ".join(cells[:2]) if pooled else cells[0]] = cells[2:] if pooled else cells[1:]
    return found


def report(document: dict) -> str:
    status, output = report_of(document)
    assert status == 0
    return output


class HotNameTest(unittest.TestCase):
    def test_reads_the_fixed_size_cases_of_both_families_and_nothing_else(self):
        cases = {
            "memmove/size:4096/forward:24": HotCase("memmove", 4096, "forward:24"),
            "move_movsb/size:1/disjoint": HotCase("move_movsb", 1, "disjoint"),
            "fast_move_vs_memmove/size:64/backward:1": HotCase("fast_move_vs_memmove", 64, "backward:1"),
            "set_stosb/size:7/offset:7": HotCase("set_stosb", 7, "offset:7"),
            "memcpy/size:4096/dst:0/src:0": None,   # the copy family
            "memmove/size:4096/dst:0/src:0": None,
            "fast_copy/size:64/forward:1": None,    # a copy only in the chain cases
            "fast_copy_vs_memcpy/size:8/chain": HotCase("fast_copy_vs_memcpy", 8, "chain"),
            "memcpy/size:8/chain": HotCase("memcpy", 8, "chain"),
            "memmove/size:8/chain": HotCase("memmove", 8, "chain"),
            "memmove/size:8/chain:1": None,
            "memmove/size:64/sideways:1": None,
            "memmove/size:64/forward:x": None,
            "memmove/size:4096/pool:L1": None,      # the pools' family
        }
        for name, expected in cases.items():
            with self.subTest(name=name):
                self.assertEqual(figures_move_set.parse_hot_name(name), expected)

    def test_the_copy_tables_leave_every_move_and_fill_name_out(self):
        document = json.loads(FIXTURE.read_text())
        routines = {workload.routine for workload in figures_workloads.workload_medians(document, "ticks_per_call")}
        self.assertEqual(routines, {"fast_copy", "memcpy"})
        families = (figures_move_set.MOVES, figures_move_set.FILLS)
        self.assertEqual(figures_move_set.ROUTINES, {name for family in families
                                                     for name in family.routines + (family.pair,)})


class MoveSetTablesTest(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.output = report(json.loads(FIXTURE.read_text()))

    def test_distributions_give_ticks_the_paired_ratio_its_interval_and_the_goal_in_l1(self):
        table = rows(self.output, "## moves: size distributions in cache-state pools")
        self.assertEqual(list(table), ["service-2 L1", "service-2 cold", "storage L1"])
        # Medians from the aggregates, the mean aggregate ignored.
        self.assertEqual(table["service-2 L1"], ["10.0", "25.0", "26.0", "2.400", "2.200 to 2.600", "ok"])
        # No goal outside the L1 pool.
        self.assertEqual(table["service-2 cold"], ["-", "80.0", "-", "0.800", "0.700 to 0.900", ""])
        # The median of three repetitions' figures; below the goal, whose value the interval holds.
        self.assertEqual(table["storage L1"][3:], ["1.900", "1.700 to 2.100", "MISS: < 2 (interval holds the goal)"])
        fills = rows(self.output, "## fills: size distributions in cache-state pools")
        self.assertEqual(fills["database-1 L1"], ["9.0", "10.0", "20.0", "1.100", "1.070 to 1.120", "ok"])
        # The fills' goal holds in L2 as well.
        self.assertEqual(fills["database-1 L2"], ["-", "-", "-", "0.980", "0.960 to 1.010",
                                                  "MISS: < 1 (interval holds the goal)"])

    def test_a_pair_of_too_few_trials_for_an_interval_gives_its_ratio_without_one(self):
        # The suite leaves the bounds out then: JSON has no infinity.
        document = json.loads(FIXTURE.read_text())
        for entry in document["benchmarks"]:
            if entry["run_name"] == "fast_move_vs_memmove/distribution:service-2/pool:L1":
                entry.update(trials=3)
                del entry["ratio_low"], entry["ratio_high"]
        table = rows(report(document), "## moves: size distributions in cache-state pools")
        self.assertEqual(table["service-2 L1"], ["10.0", "25.0", "26.0", "2.400", "-", "ok"])

    def test_pool_sizes_give_bytes_per_tick_and_their_ratio(self):
        table = rows(self.output, "## moves: sizes in cache-state pools")
        self.assertEqual(table, {"4 KiB L1": ["60.00", "50.00", "-", "1.200"]})
        self.assertNotIn("## fills: sizes in cache-state pools", self.output)

    def test_fixed_sizes_get_a_table_per_case_with_the_goal_at_every_size(self):
        headings = [line for line in self.output.splitlines() if line.startswith("## ") and "fixed sizes" in line]
        self.assertEqual(headings, ["## moves at fixed sizes: disjoint", "## moves at fixed sizes: forward:24",
                                    "## moves at fixed sizes: backward:1", "## moves at fixed sizes: chain",
                                    "## fills at fixed sizes: offset:7", "## copies at fixed sizes: chain"])
        backward = rows(self.output, "## moves at fixed sizes: backward:1")
        self.assertEqual(backward["1 B"], ["0.20", "0.25", "-", "0.800", "0.850", "0.800 to 0.880", "MISS: < 0.9"])
        self.assertEqual(backward["64 B"][-1], "ok")
        self.assertIn("goal missed at 1 of 2 sizes: 1 B", section(self.output, "## moves at fixed sizes: backward:1"))
        # A shift of up to 64 bytes by less than a vector: 0.9; beyond, 0.95.
        forward = rows(self.output, "## moves at fixed sizes: forward:24")
        self.assertEqual(forward["16 B"][-1], "ok")
        self.assertEqual(forward["4 KiB"][-1], "MISS: < 0.95 (interval holds the goal)")
        self.assertIn("goal missed at 1 of 2 sizes: 4 KiB", section(self.output, "## moves at fixed sizes: forward:24"))
        # A chain has no goal, for moves or copies: its figures are the design's price.
        self.assertEqual(rows(self.output, "## moves at fixed sizes: chain")["8 B"],
                         ["0.50", "0.80", "-", "0.625", "0.600", "0.590 to 0.610", ""])
        self.assertEqual(rows(self.output, "## copies at fixed sizes: chain")["8 B"],
                         ["0.45", "0.80", "0.562", "0.570", "0.560 to 0.580", ""])
        self.assertNotIn("goal missed", section(self.output, "## copies at fixed sizes: chain"))
        # A failed run is left out; no pair, no verdict and no count of misses.
        disjoint = section(self.output, "## moves at fixed sizes: disjoint")
        self.assertEqual(rows(self.output, "## moves at fixed sizes: disjoint")["64 B"],
                         ["12.00", "-", "4.00", "-", "-", "-", ""])
        self.assertNotIn("goal missed", disjoint)
        self.assertEqual(rows(self.output, "## fills at fixed sizes: offset:7")["4 KiB"],
                         ["50.00", "40.00", "45.00", "1.250", "1.240", "1.200 to 1.300", "ok"])

    def test_a_file_of_only_these_families_is_read(self):
        document = json.loads(FIXTURE.read_text())
        document["benchmarks"] = [entry for entry in document["benchmarks"]
                                  if entry["run_name"].split("/")[0] in figures_move_set.ROUTINES]
        output = report(document)
        self.assertIn("## moves: size distributions in cache-state pools", output)
        self.assertNotIn("## destination offset", output)
        self.assertNotIn("fast_copy", output)

    def test_a_file_without_them_prints_none_of_their_tables(self):
        document = json.loads(FIXTURE.read_text())
        self.assertEqual(figures_move_set.report({"benchmarks": [
            entry for entry in document["benchmarks"]
            if "copy" in entry["run_name"] and not entry["run_name"].endswith("/chain")]}), "")


if __name__ == "__main__":
    unittest.main()
