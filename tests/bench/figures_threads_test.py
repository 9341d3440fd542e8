#!/usr/bin/env python3
"""tools/results/figures.py on thread family results: the per-thread-count tables,
the comparison with a baseline run, and the single-thread tables left
byte for byte as they were when thread results sit beside them."""

from __future__ import annotations

import io
import json
import sys
import tempfile
import unittest
from contextlib import redirect_stdout
from pathlib import Path

HERE = Path(__file__).resolve().parent
sys.path.insert(0, str(HERE.parent.parent / "tools" / "results"))
import figures  # noqa: E402
import figures_threads  # noqa: E402
from figures_test import table_lines  # noqa: E402

FIXTURE = HERE / "fixtures" / "suite_results.json"
MIB = 1 << 20


def thread_median(routine: str, size: int, threads: int, aggregate: float, slowest: float) -> dict:
    name = f"{routine}/size:{size}/threads:{threads}"
    return {"name": name + "_median", "run_name": name, "run_type": "aggregate", "aggregate_name": "median",
            "bytes_per_tick": aggregate, "slowest_thread_bytes_per_tick": slowest}


THREAD_RESULTS = [
    thread_median("fast_copy", MIB, 1, 10.0, 10.0),
    thread_median("memcpy", MIB, 1, 8.0, 8.0),
    thread_median("fast_copy", MIB, 2, 16.0, 6.0),
    thread_median("fast_copy_nontemporal", MIB, 2, 18.0, 9.0),
    thread_median("memcpy", MIB, 2, 20.0, 10.0),
    thread_median("copy_movsb", 4 * MIB, 2, 12.0, 6.0),
]


def run_figures(*documents: dict) -> tuple[int, str]:
    """figures.main on the documents written to files: the first is the run,
    a second one its baseline."""
    with tempfile.TemporaryDirectory() as folder:
        paths = []
        for index, document in enumerate(documents):
            paths.append(Path(folder) / f"run{index}.json")
            paths[-1].write_text(json.dumps(document))
        arguments = [str(paths[0])] + (["--baseline", str(paths[1])] if len(paths) > 1 else [])
        output = io.StringIO()
        with redirect_stdout(output):
            status = figures.main(arguments)
        return status, output.getvalue()


class RunNameTest(unittest.TestCase):
    def test_each_family_reads_its_own_names_only(self):
        cases = [
            ("memcpy/size:1048576/threads:2", None, figures_threads.ThreadCase("memcpy", MIB, 2)),
            ("memcpy/size:64/dst:7/src:7", figures.Case("memcpy", 64, (7, 7)), None),
            ("memcpy/distribution:web/pool:L1", None, None),
            ("memcpy/size:64/dst:0/src:0/extra:1", None, None),
            ("memcpy/size:64/threads:2/manual_time", None, None),
        ]
        for name, single, threaded in cases:
            with self.subTest(name=name):
                self.assertEqual(figures.parse_run_name(name), single)
                self.assertEqual(figures_threads.parse_thread_run_name(name), threaded)


class ThreadTablesTest(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.plain = json.loads(FIXTURE.read_text())
        cls.mixed = {**cls.plain, "benchmarks": cls.plain["benchmarks"] + THREAD_RESULTS}
        cls.plain_status, cls.plain_output = run_figures(cls.plain)
        cls.status, cls.output = run_figures(cls.mixed)

    def test_the_single_thread_tables_stay_byte_for_byte(self):
        self.assertEqual(self.status, 0)
        self.assertTrue(self.output.startswith(self.plain_output))
        self.assertNotIn("thread", self.plain_output)

    def test_one_table_per_thread_count_with_aggregates_and_the_ratio_to_memcpy(self):
        one = table_lines(self.output, "## 1 thread copying at once")
        two = table_lines(self.output, "## 2 threads copying at once")
        self.assertEqual(list(one), ["1 MiB"])
        self.assertEqual(list(two), ["1 MiB", "4 MiB"])
        # fast_copy, fast_nt, memcpy, movsb, stream, loop64, fast/memcpy, slowest/mean
        self.assertEqual(one["1 MiB"], ["10.00", "-", "8.00", "-", "-", "-", "1.250", "1.00"])
        self.assertEqual(two["1 MiB"], ["16.00", "18.00", "20.00", "-", "-", "-", "0.800", "0.75"])
        self.assertEqual(two["4 MiB"], ["-", "-", "-", "12.00", "-", "-", "-", "-"])

    def test_thread_results_alone_are_enough(self):
        status, output = run_figures({"context": {}, "benchmarks": THREAD_RESULTS})
        self.assertEqual(status, 0)
        self.assertTrue(output.startswith("## 1 thread copying at once"))


class ThreadBaselineTest(unittest.TestCase):
    def test_divides_each_aggregate_by_the_baselines(self):
        faster = [{**entry, "bytes_per_tick": entry["bytes_per_tick"] * 1.25} for entry in THREAD_RESULTS[2:]]
        status, output = run_figures({"benchmarks": faster}, {"benchmarks": THREAD_RESULTS})
        self.assertEqual(status, 0)
        rows = table_lines(output, "## against the baseline: 2 threads")
        self.assertEqual(rows["1 MiB"], ["1.250", "1.250", "1.250", "-", "-", "-"])
        self.assertEqual(rows["4 MiB"], ["-", "-", "-", "1.250", "-", "-"])
        self.assertNotIn("## against the baseline: 1 thread", output)  # not in this run


if __name__ == "__main__":
    unittest.main()
