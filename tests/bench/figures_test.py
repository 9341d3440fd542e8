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
import figures_paired  # noqa: E402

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
            "1 MiB": "MISS: fast_copy failed",       # no rate: a failure, never a pass
            "512 MiB": "",                           # beyond the targets' range
        })
        self.assertIn("targets missed at 4 of 8 sizes: 128 B, 256 B, 8 KiB, 1 MiB", self.output)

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


def paired(size: int, offsets: tuple[int, int], ratios: dict[str, tuple], trials: int = 400) -> dict:
    """A paired-family entry: each ratio as (median, low, high), None for a bound left out."""
    name = f"paired/size:{size}/dst:{offsets[0]}/src:{offsets[1]}/iterations:1/repeats:1"
    entry = {"name": name, "run_name": name, "run_type": "iteration", "iterations": 1, "trials": trials}
    for ratio_name, (median_value, low, high) in ratios.items():
        entry[ratio_name] = median_value
        if low is not None:
            entry[ratio_name + "_low"] = low
        if high is not None:
            entry[ratio_name + "_high"] = high
    return entry


def report_of(document: dict) -> tuple[int, str]:
    """figures.py's exit status and output on `document`, written to a file."""
    with tempfile.TemporaryDirectory() as folder:
        path = Path(folder) / "suite.json"
        path.write_text(json.dumps(document))
        output = io.StringIO()
        with redirect_stdout(output):
            status = figures.main([str(path)])
    return status, output.getvalue()


class PairedColumnsTest(unittest.TestCase):
    """The paired family's ratios beside the ratios of separate medians."""

    @classmethod
    def setUpClass(cls):
        document = json.loads(FIXTURE.read_text())
        failed = paired(128, (0, 0), {"fast_copy/memcpy": (2.0, 1.9, 2.1)})
        failed.update(error_occurred=True, error_message="copy_movsb: the destination does not hold the source")
        document["benchmarks"] += [
            # The separate medians say 0.99 of memcpy (a miss); the paired trials 1.02.
            paired(256, (0, 0), {"fast_copy/memcpy": (1.02, 1.01, 1.03), "copy_movsb/memcpy": (0.8, 0.7, 0.9)}),
            # Separate medians: 0.80 of the best (a miss); paired: 0.90.
            paired(8192, (0, 0), {"fast_copy/memcpy": (1.3, 1.25, 1.35), "fast_copy/best": (0.9, 0.88, 0.92)}),
            # Too few trials for an interval; below 0.90 of memcpy.
            paired(64, (0, 0), {"fast_copy/memcpy": (0.85, None, None)}, trials=3),
            # Separate medians: 1.2 of memcpy; paired: below it, the whole interval too.
            paired(32768, (0, 0), {"fast_copy/memcpy": (0.9, 0.88, 0.92), "fast_copy/best": (0.9, 0.8, 0.95)}),
            # Separate medians: equal; paired median below memcpy, its interval reaching it.
            paired(65536, (0, 0), {"fast_copy/memcpy": (0.98, 0.95, 1.01)}),
            failed,
            # An offset pair the other routines did not run at.
            paired(4096, (7, 7), {"fast_copy/memcpy": (1.1, 1.05, 1.15)}),
            {**paired(512, (0, 0), {"fast_copy/memcpy": (5.0, 4.0, 6.0)}), "run_type": "aggregate",
             "aggregate_name": "median"},
        ]
        cls.status, cls.output = report_of(document)
        cls.aligned = table_lines(cls.output, "## destination offset 0, source offset 0")

    def test_adds_the_paired_columns_before_the_verdict(self):
        self.assertEqual(self.status, 0)
        header = next(line for line in self.output.split("## destination offset 0, source offset 0", 1)[1]
                      .splitlines() if line.startswith("| size"))
        self.assertIn("| fast/memcpy | fast/best 8-32K | paired fast/memcpy (95%) | paired fast/best 8-32K (95%) "
                      "| trials | target |", header)
        self.assertIn("Paired: the median over trials", self.output)

    def test_shows_each_ratio_with_its_interval(self):
        cases = {
            # size: separate-median ratios, then the paired columns
            "256 B": ["0.990", "-", "1.020 (1.010-1.030)", "-", "400"],
            "8 KiB": ["1.333", "0.800", "1.300 (1.250-1.350)", "0.900 (0.880-0.920)", "400"],
            "64 B": ["0.950", "-", "0.850 (-)", "-", "3"],
            "128 B": ["0.850", "-", "-", "-", "-"],   # the paired run failed
            "32 KiB": ["1.200", "0.938", "0.900 (0.880-0.920)", "0.900 (0.800-0.950)", "400"],
            "512 MiB": ["0.500", "-", "-", "-", "-"],  # no paired run at this size
        }
        for size, cells in cases.items():
            with self.subTest(size=size):
                self.assertEqual(self.aligned[size][4:9], cells)

    def test_judges_the_targets_on_the_paired_ratios_where_there_are_some(self):
        verdicts = {size: cells[-1] for size, cells in self.aligned.items()}
        self.assertEqual(verdicts["256 B"], "ok")                       # paired 1.02, not 0.99
        self.assertEqual(verdicts["8 KiB"], "ok")                       # paired 0.90 of the best, not 0.80
        self.assertEqual(verdicts["64 B"], "MISS: < 0.90 x memcpy")     # paired 0.85, not 0.95
        self.assertEqual(verdicts["128 B"], "MISS: < 0.90 x memcpy")    # no paired figure: the medians' 0.85
        self.assertEqual(verdicts["32 KiB"], "MISS: < memcpy")           # the whole interval below 1
        self.assertEqual(verdicts["64 KiB"], "unclear: < memcpy")        # 0.98, but the interval reaches 1.01
        self.assertIn("targets missed at 4 of 8 sizes: 64 B, 128 B, 32 KiB, 1 MiB", self.output)
        self.assertIn("unclear at 1 sizes (the paired median misses, its interval reaches the target): 64 KiB",
                      self.output)

    def test_a_miss_and_an_unclear_target_at_one_size(self):
        result = figures_paired.PairedResult(100, {
            "fast_copy/memcpy": figures_paired.PairedRatio(0.9, 0.85, 0.95),
            "fast_copy/best": figures_paired.PairedRatio(0.8, 0.7, 0.9)})
        self.assertEqual(figures.judged_misses(16384, 1.0, 1.0, result), (["< memcpy"], ["< 0.85 x best"]))
        self.assertEqual(figures.judged_misses(16384, 1.0, 1.0, None), ([], []))

    def test_an_offset_pair_without_paired_runs_keeps_its_table(self):
        misaligned = table_lines(self.output, "## destination offset 0, source offset 33")
        self.assertEqual(misaligned["64 B"], ["12.00", "10.00", "-", "-", "1.200", "-", "ok"])

    def test_an_offset_pair_with_paired_runs_alone_gets_a_table(self):
        rows = table_lines(self.output, "## destination offset 7, source offset 7")
        self.assertEqual(rows["4 KiB"], ["-", "-", "-", "-", "-", "-", "1.100 (1.050-1.150)", "-", "400", "ok"])

    def test_a_run_of_the_paired_family_alone_is_read(self):
        status, output = report_of({"benchmarks": [paired(1024, (0, 0), {"fast_copy/memcpy": (0.5, 0.4, 0.6)})]})
        self.assertEqual(status, 0)
        self.assertEqual(table_lines(output, "## destination offset 0, source offset 0")["1 KiB"][-1],
                         "MISS: < memcpy")


class PairedResultsTest(unittest.TestCase):
    def test_reads_the_ratios_and_leaves_out_other_families_and_failures(self):
        document = {"benchmarks": [
            paired(64, (0, 33), {"fast_copy/memcpy": (1.5, 1.4, 1.6), "fast_copy_tuned/fast_copy": (0.9, 0.8, 1.0)},
                   trials=12),
            iteration("fast_copy/size:64/dst:0/src:33", 3.0),
            {**paired(128, (0, 0), {"fast_copy/memcpy": (1.0, 1.0, 1.0)}), "error_occurred": True},
        ]}
        results = figures_paired.paired_results(document)
        self.assertEqual(list(results), [figures_paired.PairedCase(64, (0, 33))])
        result = results[figures_paired.PairedCase(64, (0, 33))]
        self.assertEqual(result.trials, 12)
        self.assertEqual(result.ratios, {
            "fast_copy/memcpy": figures_paired.PairedRatio(1.5, 1.4, 1.6),
            "fast_copy_tuned/fast_copy": figures_paired.PairedRatio(0.9, 0.8, 1.0)})

    def test_reads_the_name_with_and_without_the_harness_suffixes(self):
        for name in ("paired/size:64/dst:7/src:7", "paired/size:64/dst:7/src:7/iterations:1/repeats:1",
                     "paired/size:64/dst:7/src:7/repeats:1"):
            with self.subTest(name=name):
                self.assertEqual(figures_paired.parse_paired_name(name), figures_paired.PairedCase(64, (7, 7)))

    def test_names_of_other_routines_or_keys_are_not_the_family(self):
        for name in ("fast_copy/size:64/dst:0/src:0", "paired/size:64/pool:L1", "paired/size:64/dst:0"):
            with self.subTest(name=name):
                self.assertIsNone(figures_paired.parse_paired_name(name))


class PairedTunedTest(unittest.TestCase):
    def test_a_tuned_median_below_the_target_with_its_interval_above_is_unclear(self):
        medians = {figures.Case("fast_copy_tuned", 1024, (0, 0)): 49.0, figures.Case("memcpy", 1024, (0, 0)): 50.0}
        results = {figures_paired.PairedCase(1024, (0, 0)): figures_paired.PairedResult(100, {
            "fast_copy_tuned/memcpy": figures_paired.PairedRatio(0.95, 0.90, 0.99)})}
        rows = table_lines(figures.tuned_report(medians, results), "## the tuning plan")
        self.assertEqual(rows["1 KiB"][-1], "unclear: < 0.97 x memcpy")

    def test_adds_the_paired_tuned_ratios_and_judges_the_plan_on_them(self):
        case = figures.Case
        medians = {case("fast_copy", 1024, (0, 0)): 40.0, case("memcpy", 1024, (0, 0)): 50.0,
                   case("fast_copy_tuned", 1024, (0, 0)): 49.0}
        results = {figures_paired.PairedCase(1024, (0, 0)): figures_paired.PairedResult(100, {
            "fast_copy_tuned/memcpy": figures_paired.PairedRatio(0.95, 0.94, 0.96),
            "fast_copy_tuned/fast_copy": figures_paired.PairedRatio(1.2, 1.1, 1.3),
            "fast_copy_tuned/tuned_route": figures_paired.PairedRatio(0.99, 0.98, 1.0)})}
        output = figures.tuned_report(medians, results)
        rows = table_lines(output, "## the tuning plan: destination offset 0, source offset 0")
        # Separate medians: 0.98 of memcpy, ok; paired: 0.95, a miss.
        self.assertEqual(rows["1 KiB"], ["40.00", "49.00", "50.00", "0.980", "1.225", "0.950 (0.940-0.960)",
                                         "1.200 (1.100-1.300)", "0.990 (0.980-1.000)", "MISS: < 0.97 x memcpy"])
        self.assertIn("| paired tuned/memcpy (95%) | paired tuned/fast (95%) | paired tuned/route (95%) | target |",
                      output)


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
