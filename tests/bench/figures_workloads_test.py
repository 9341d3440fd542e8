#!/usr/bin/env python3
"""tools/results/figures.py on copy_suite's workload families: the names it reads,
the medians and ratios of the two tables, and the older tables left as they
were when a file holds both kinds of family."""

from __future__ import annotations

import json
import sys
import unittest
from pathlib import Path

HERE = Path(__file__).resolve().parent
sys.path.insert(0, str(HERE.parent.parent / "tools" / "results"))
import figures  # noqa: E402
import figures_workloads  # noqa: E402
from figures_test import report_of  # noqa: E402

FIXTURE = HERE / "fixtures" / "suite_results.json"
Workload = figures_workloads.Workload


def entry(name: str, aggregate: str | None = None, **counters: float) -> dict:
    result = {"name": name + (f"_{aggregate}" if aggregate else ""), "run_name": name,
              "run_type": "aggregate" if aggregate else "iteration", **counters}
    if aggregate:
        result["aggregate_name"] = aggregate
    return result


WORKLOAD_ENTRIES = [
    # service-2 at L1: medians from the aggregates; memcpy takes twice fast_copy's ticks.
    entry("fast_copy/distribution:service-2/pool:L1", "median", ticks_per_call=10.0, bytes_per_tick=5.0),
    entry("fast_copy/distribution:service-2/pool:L1", "mean", ticks_per_call=99.0, bytes_per_tick=0.5),
    entry("memcpy/distribution:service-2/pool:L1", "median", ticks_per_call=20.0, bytes_per_tick=2.5),
    entry("copy_movsb/distribution:service-2/pool:L1", "median", ticks_per_call=40.0, bytes_per_tick=1.25),
    # cold listed before L2: the table orders pools from L1 outwards.
    entry("fast_copy/distribution:service-2/pool:cold", ticks_per_call=300.0),
    entry("fast_copy/distribution:service-2/pool:cold", ticks_per_call=100.0),
    entry("fast_copy/distribution:service-2/pool:cold", ticks_per_call=200.0),
    entry("memcpy/distribution:service-2/pool:cold", ticks_per_call=150.0),
    entry("fast_copy/distribution:service-2/pool:L2", ticks_per_call=12.0),
    entry("copy_avx/distribution:storage/pool:L1", ticks_per_call=33.0),
    {**entry("memcpy/distribution:storage/pool:L1", ticks_per_call=1.0), "error_occurred": True},
    entry("fast_copy/size:1048576/pool:cold", bytes_per_tick=8.0, ticks_per_call=131072.0),
    entry("memcpy/size:1048576/pool:cold", bytes_per_tick=10.0, ticks_per_call=104857.6),
    entry("fast_copy/size:4096/pool:L1", bytes_per_tick=80.0, ticks_per_call=51.2),
]


def rows(output: str, heading: str) -> dict[tuple[str, str], list[str]]:
    section = output.split(heading, 1)[1].split("## ", 1)[0]
    found = {}
    for line in section.splitlines():
        cells = [cell.strip() for cell in line.strip().strip("|").split("|")]
        if line.startswith("| ") and cells[1] != "pool":
            found[(cells[0], cells[1])] = cells[2:]
    return found


def header(output: str, heading: str) -> list[str]:
    section = output.split(heading, 1)[1]
    line = next(line for line in section.splitlines() if line.startswith("| "))
    return [cell.strip() for cell in line.strip().strip("|").split("|")]


class WorkloadNameTest(unittest.TestCase):
    def test_reads_the_two_families_and_nothing_else(self):
        cases = {
            "memcpy/distribution:service-2/pool:L1": Workload("memcpy", "distribution", "service-2", "L1"),
            "copy_avx/size:4096/pool:cold": Workload("copy_avx", "size", "4096", "cold"),
            "fast_copy/size:4096/dst:0/src:0": None,
            "fast_copy/size:4096/threads:2": None,
            "fast_copy/size:x/pool:L1": None,
            "fast_copy/distribution:/pool:L1": None,
            "fast_copy/distribution:a/pool:L1/extra": None,
        }
        for name, expected in cases.items():
            self.assertEqual(figures_workloads.parse_workload_name(name), expected, name)

    def test_the_older_table_skips_other_families(self):
        for name in ("fast_copy/distribution:service-2/pool:L1", "fast_copy/size:4096/pool:L1",
                     "fast_copy/size:4096/threads:2"):
            self.assertIsNone(figures.parse_run_name(name), name)


class WorkloadTablesTest(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.output = figures_workloads.report({"benchmarks": WORKLOAD_ENTRIES})
        cls.distributions = rows(cls.output, "## size distributions in cache-state pools")
        cls.sizes = rows(cls.output, "## sizes in cache-state pools")

    def test_one_table_per_family_with_a_column_per_routine(self):
        self.assertEqual(self.output.count("## "), 2)
        self.assertNotIn("\n\n\n", self.output)
        self.assertIn("| fast/memcpy |\n|---|", self.output)  # a table's lines follow one another
        self.assertEqual(header(self.output, "## size distributions"),
                         ["distribution", "pool", "fast_copy", "memcpy", "movsb", "copy_avx", "fast/memcpy"])
        self.assertEqual(header(self.output, "## sizes in"), ["size", "pool", "fast_copy", "memcpy", "fast/memcpy"])

    def test_ticks_per_call_and_fast_copys_speed_over_memcpys(self):
        self.assertEqual(list(self.distributions), [("service-2", "L1"), ("service-2", "L2"), ("service-2", "cold"),
                                                    ("storage", "L1")])
        self.assertEqual(self.distributions[("service-2", "L1")], ["10.0", "20.0", "40.0", "-", "2.000"])
        self.assertEqual(self.distributions[("service-2", "cold")], ["200.0", "150.0", "-", "-", "0.750"])
        self.assertEqual(self.distributions[("service-2", "L2")], ["12.0", "-", "-", "-", "-"])
        self.assertEqual(self.distributions[("storage", "L1")], ["-", "-", "-", "33.0", "-"])  # memcpy failed

    def test_bytes_per_tick_per_size_and_pool(self):
        self.assertEqual(self.sizes, {("4 KiB", "L1"): ["80.00", "-", "-"],
                                      ("1 MiB", "cold"): ["8.00", "10.00", "0.800"]})
        self.assertEqual(list(self.sizes), [("4 KiB", "L1"), ("1 MiB", "cold")])

    def test_a_tuned_binding_gets_its_column_and_its_ratios(self):
        tuned = WORKLOAD_ENTRIES + [
            entry("fast_copy_tuned/distribution:service-2/pool:L1", "median", ticks_per_call=8.0),
            entry("fast_copy_tuned/size:1048576/pool:cold", bytes_per_tick=12.0),
        ]
        output = figures_workloads.report({"benchmarks": tuned})
        self.assertEqual(header(output, "## size distributions"),
                         ["distribution", "pool", "fast_copy", "tuned", "memcpy", "movsb", "copy_avx", "fast/memcpy",
                          "tuned/memcpy", "tuned/fast"])
        distributions = rows(output, "## size distributions")
        # Ticks: memcpy's 20 over the tuned 8; the untuned 10 over the tuned 8.
        self.assertEqual(distributions[("service-2", "L1")], ["10.0", "8.0", "20.0", "40.0", "-", "2.000", "2.500",
                                                             "1.250"])
        self.assertEqual(distributions[("service-2", "L2")][-2:], ["-", "-"])
        # Bytes per tick: the tuned 12 over memcpy's 10 and over the untuned 8.
        self.assertEqual(rows(output, "## sizes in")[("1 MiB", "cold")], ["8.00", "12.00", "10.00", "0.800", "1.200",
                                                                        "1.500"])

    def test_the_pairs_give_their_ratio_and_interval_beside_the_medians(self):
        paired = WORKLOAD_ENTRIES + [
            entry("fast_copy_vs_memcpy/distribution:service-2/pool:L1", ratio=2.2, ratio_low=2.1, ratio_high=2.3),
            entry("fast_copy_vs_memcpy/distribution:service-2/pool:L1", ratio=2.6, ratio_low=2.5, ratio_high=2.7),
            entry("fast_copy_vs_memcpy/distribution:service-2/pool:L1", ratio=2.4, ratio_low=2.3, ratio_high=2.5),
            # Too few trials for an interval: the suite leaves the bounds out.
            entry("fast_copy_vs_memcpy/distribution:logging/pool:L1", ratio=1.5),
        ]
        output = figures_workloads.report({"benchmarks": paired})
        self.assertEqual(header(output, "## size distributions")[-3:], ["fast/memcpy", "paired", "interval"])
        distributions = rows(output, "## size distributions")
        # The medians of the three trials' figures, not of the pair's side by side.
        self.assertEqual(distributions[("service-2", "L1")], ["10.0", "20.0", "40.0", "-", "2.000", "2.400",
                                                             "2.300 to 2.500"])
        self.assertEqual(distributions[("service-2", "cold")][-2:], ["-", "-"])
        # A pair alone still gets its row.
        self.assertEqual(distributions[("logging", "L1")], ["-", "-", "-", "-", "-", "1.500", "-"])
        # The pair is no routine column, and the sizes' table has no pairs.
        self.assertNotIn("fast_copy_vs_memcpy", output)
        self.assertNotIn("paired", header(output, "## sizes in"))

    def test_nothing_for_a_file_without_these_families(self):
        self.assertEqual(figures_workloads.report(json.loads(FIXTURE.read_text())), "")


class MixedFileTest(unittest.TestCase):
    def run_figures(self, document: dict) -> tuple[int, str]:
        return report_of(document)

    def test_the_older_tables_stay_byte_for_byte_and_the_new_ones_follow(self):
        document = json.loads(FIXTURE.read_text())
        status, alone = self.run_figures(document)
        self.assertEqual(status, 0)
        document["benchmarks"] = WORKLOAD_ENTRIES[:3] + document["benchmarks"] + WORKLOAD_ENTRIES[3:]
        status, mixed = self.run_figures(document)
        self.assertEqual(status, 0)
        self.assertTrue(mixed.startswith(alone))
        self.assertEqual(mixed[len(alone):], figures_workloads.report({"benchmarks": WORKLOAD_ENTRIES}))

    def test_a_file_of_workloads_alone_gets_their_tables(self):
        status, output = self.run_figures({"benchmarks": WORKLOAD_ENTRIES})
        self.assertEqual(status, 0)
        self.assertEqual(output, figures_workloads.report({"benchmarks": WORKLOAD_ENTRIES}))


if __name__ == "__main__":
    unittest.main()
