#!/usr/bin/env python3
"""tools/results/figures.py on a fixture in copy_suite's JSON form: which entries it
reads, the ratios and the target verdicts it prints."""

from __future__ import annotations

import io
import json
import sys
import tempfile
import unittest
from contextlib import redirect_stderr, redirect_stdout
from pathlib import Path

HERE = Path(__file__).resolve().parent
sys.path.insert(0, str(HERE.parent.parent / "tools" / "results"))
import figures  # noqa: E402

FIXTURE = HERE / "fixtures" / "suite_results.json"


def table_lines(output: str, heading: str) -> dict[str, list[str]]:
    """The rows of the table under `heading`, by size, as lists of cells."""
    section = output.split(heading, 1)[1].split("## ", 1)[0]
    rows = {}
    for line in section.splitlines():
        cells = [cell.strip() for cell in line.strip().strip("|").split("|")]
        if line.startswith("| ") and cells[0] != "size":
            rows[cells[0]] = cells[1:]
    return rows


def iteration(name: str, rate: float) -> dict:
    return {"name": name, "run_name": name, "run_type": "iteration", "bytes_per_tick": rate}


def median(name: str, rate: float) -> dict:
    return {"name": name + "_median", "run_name": name, "run_type": "aggregate", "aggregate_name": "median",
            "bytes_per_tick": rate}


class RunNameTest(unittest.TestCase):
    def test_reads_routine_size_and_offsets(self):
        self.assertEqual(figures.parse_run_name("copy_movsb/size:12289/dst:7/src:33"),
                         figures.Case("copy_movsb", 12289, (7, 33)))


class MedianTest(unittest.TestCase):
    def test_prefers_the_median_aggregate_over_the_repetitions(self):
        name = "fast_copy/size:64/dst:0/src:0"
        document = {"benchmarks": [iteration(name, 1.0), iteration(name, 2.0), iteration(name, 9.0),
                                   median(name, 5.0),
                                   {**median(name, 7.0), "name": name + "_mean", "aggregate_name": "mean"}]}
        self.assertEqual(figures.median_rates(document), {figures.Case("fast_copy", 64, (0, 0)): 5.0})

    def test_takes_the_median_of_the_repetitions_without_aggregates(self):
        name = "memcpy/size:64/dst:0/src:0"
        document = {"benchmarks": [iteration(name, 4.0), iteration(name, 1.0), iteration(name, 3.0),
                                   iteration(name, 2.0)]}
        self.assertEqual(figures.median_rates(document), {figures.Case("memcpy", 64, (0, 0)): 2.5})

    def test_leaves_out_failed_runs(self):
        name = "fast_copy/size:64/dst:0/src:0"
        document = {"benchmarks": [{"name": name, "run_name": name, "run_type": "iteration",
                                    "error_occurred": True, "error_message": "mismatch"}]}
        self.assertEqual(figures.median_rates(document), {})


class FixtureReportTest(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        output = io.StringIO()
        with redirect_stdout(output):
            cls.status = figures.main([str(FIXTURE)])
        cls.output = output.getvalue()
        cls.aligned = table_lines(cls.output, "## destination offset 0, source offset 0")
        cls.misaligned = table_lines(cls.output, "## destination offset 0, source offset 33")

    def test_succeeds_with_one_table_per_offset_pair(self):
        self.assertEqual(self.status, 0)
        self.assertEqual(self.output.count("## destination offset"), 2)
        self.assertIn("a tick is not a core cycle", self.output)

    def test_lists_the_sizes_in_order(self):
        self.assertEqual(list(self.aligned), ["64 B", "128 B", "256 B", "8 KiB", "32 KiB", "64 KiB", "1 MiB",
                                              "512 MiB"])
        self.assertEqual(list(self.misaligned), ["64 B"])

    def test_shows_the_four_medians_and_the_ratio_to_memcpy(self):
        self.assertEqual(self.aligned["8 KiB"][:5], ["40.00", "30.00", "50.00", "45.00", "1.333"])
        self.assertEqual(self.misaligned["64 B"][:5], ["12.00", "10.00", "-", "-", "1.200"])

    def test_compares_with_the_best_rival_only_from_8_to_32_KiB(self):
        self.assertEqual(self.aligned["8 KiB"][5], "0.800")   # movsb 50 is the best
        self.assertEqual(self.aligned["32 KiB"][5], "0.938")  # the loop's 64
        for size in ("256 B", "64 KiB"):
            self.assertEqual(self.aligned[size][5], "-", size)

    def test_judges_each_size_by_its_target(self):
        verdicts = {size: cells[6] for size, cells in self.aligned.items()}
        self.assertEqual(verdicts, {
            "64 B": "ok",                            # 0.95 of memcpy below 256 B
            "128 B": "MISS: < 0.90 x memcpy",
            "256 B": "MISS: < memcpy",               # 0.99 from 256 B up
            "8 KiB": "MISS: < 0.85 x best",
            "32 KiB": "ok",
            "64 KiB": "ok",                          # equal to memcpy
            "1 MiB": "",                             # fast_copy failed: nothing to judge
            "512 MiB": "",                           # beyond the targets' range
        })
        self.assertIn("targets missed at 3 of 8 sizes: 128 B, 256 B, 8 KiB", self.output)

    def test_leaves_out_routines_the_table_does_not_show(self):
        self.assertNotIn("99.00", self.output)  # copy_avx's rate


class BaselineTest(unittest.TestCase):
    def test_divides_each_median_by_the_baseline_one(self):
        document = json.loads(FIXTURE.read_text())
        for entry in document["benchmarks"]:
            if entry["run_name"].startswith("memcpy/size:8192/") and "bytes_per_tick" in entry:
                entry["bytes_per_tick"] *= 1.5
        with tempfile.TemporaryDirectory() as folder:
            newer = Path(folder) / "newer.json"
            newer.write_text(json.dumps(document))
            output = io.StringIO()
            with redirect_stdout(output):
                self.assertEqual(figures.main([str(newer), "--baseline", str(FIXTURE)]), 0)
        rows = table_lines(output.getvalue(), "## against the baseline: destination offset 0, source offset 0")
        self.assertEqual(rows["8 KiB"], ["1.000", "1.500", "1.000", "1.000"])
        self.assertEqual(rows["1 MiB"], ["-", "1.000", "-", "-"])
        self.assertIn("## against the baseline: destination offset 0, source offset 33", output.getvalue())
        # The ordinary table comes first, from the newer run.
        self.assertEqual(table_lines(output.getvalue(), "## destination offset 0, source offset 0")["8 KiB"][1],
                         "45.00")


class TunedPlanTest(unittest.TestCase):
    def medians(self, tuned_rate: float) -> dict:
        case = figures.Case
        return {case("fast_copy", 1024, (0, 0)): 40.0, case("memcpy", 1024, (0, 0)): 50.0,
                case("fast_copy_tuned", 1024, (0, 0)): tuned_rate,
                case("fast_copy", 64, (0, 0)): 10.0, case("fast_copy_tuned", 64, (0, 0)): 9.0,
                case("memcpy", 64, (0, 0)): 20.0}

    def test_sets_the_tuned_binding_beside_the_untuned_one_and_memcpy(self):
        output = figures.tuned_report(self.medians(49.0))
        rows = table_lines(output, "## the tuning plan: destination offset 0, source offset 0")
        self.assertEqual(rows["1 KiB"], ["40.00", "49.00", "50.00", "0.980", "1.225", "ok"])
        # Below 129 bytes the plan's target does not apply.
        self.assertEqual(rows["64 B"], ["10.00", "9.00", "20.00", "0.450", "0.900", ""])
        self.assertIn("plan target missed at 0 sizes", output)

    def test_a_tuned_binding_below_097_memcpy_misses(self):
        output = figures.tuned_report(self.medians(48.0))
        self.assertIn("MISS", table_lines(output, "## the tuning plan")["1 KiB"][-1])
        self.assertIn("plan target missed at 1 sizes: 1 KiB", output)

    def test_nothing_without_a_tuned_binding(self):
        self.assertEqual(figures.tuned_report(figures.median_rates(json.loads(FIXTURE.read_text()))), "")


class EmptyInputTest(unittest.TestCase):
    def test_refuses_a_file_without_suite_results(self):
        with tempfile.TemporaryDirectory() as folder:
            path = Path(folder) / "empty.json"
            path.write_text(json.dumps({"context": {}, "benchmarks": []}))
            errors = io.StringIO()
            with redirect_stdout(io.StringIO()), redirect_stderr(errors):
                self.assertEqual(figures.main([str(path)]), 1)
        self.assertIn("no copy_suite results", errors.getvalue())


if __name__ == "__main__":
    unittest.main()
