#!/usr/bin/env python3
"""tools/results/compare.py and its U test: the exact and approximate
p-values against known tables and a brute-force count, and the comparison of
two small fixture runs (verdicts, ratios, the canary's warning, the benchmarks
one run lacks, the exit status)."""

from __future__ import annotations

import io
import itertools
import json
import math
import sys
import tempfile
import unittest
from contextlib import redirect_stderr, redirect_stdout
from pathlib import Path

HERE = Path(__file__).resolve().parent
sys.path.insert(0, str(HERE.parent.parent / "tools" / "results"))
import compare  # noqa: E402
import mann_whitney  # noqa: E402

FIXTURE_A = HERE / "fixtures" / "compare_a.json"
FIXTURE_B = HERE / "fixtures" / "compare_b.json"


def brute_force_p_value(first: list[float], second: list[float]) -> float:
    """Two-sided p-value by trying every split of the pooled values: U of each
    split counted pair by pair, ties one half."""
    def u_of(xs, ys):
        return sum(1.0 if x > y else 0.5 if x == y else 0.0 for x in xs for y in ys)

    pooled = first + second
    observed = u_of(first, second)
    splits = [u_of([pooled[i] for i in chosen], [pooled[i] for i in range(len(pooled)) if i not in chosen])
              for chosen in itertools.combinations(range(len(pooled)), len(first))]
    low = sum(u <= observed + 1e-9 for u in splits)
    high = sum(u >= observed - 1e-9 for u in splits)
    return min(1.0, 2 * min(low, high) / len(splits))


class ExactTest(unittest.TestCase):
    def test_matches_the_published_tables_without_ties(self):
        # (first, second, U of first, p): the tables' counts of U for small n.
        cases = [
            ([1, 2, 3], [4, 5, 6], 0, 2 / 20),
            ([1, 2, 4], [3, 5, 6], 1, 4 / 20),
            ([1, 2, 3, 4], [5, 6, 7, 8], 0, 2 / 70),
            ([1, 2, 3, 4, 5], [6, 7, 8, 9, 10], 0, 2 / 252),
            ([1, 2, 3, 4, 7], [5, 6, 8, 9, 10], 2, 8 / 252),   # the 0.05 table's critical U for 5 and 5
            ([1, 2, 3, 5, 7], [4, 6, 8, 9, 10], 3, 14 / 252),  # one step past it: not significant
            ([1], [2], 0, 1.0),
        ]
        for first, second, u, p_value in cases:
            with self.subTest(first=first, second=second):
                result = mann_whitney.mann_whitney(first, second)
                self.assertTrue(result.exact)
                self.assertEqual(result.u, u)
                self.assertAlmostEqual(result.p_value, p_value, places=12)

    def test_counts_ties_as_a_full_enumeration_does(self):
        cases = [
            ([1, 2, 2], [2, 3, 4]),
            ([5, 5, 5, 6], [5, 6, 6, 7, 7]),
            ([1.5, 1.5, 2.5], [1.5, 2.5, 2.5, 2.5]),
            ([3, 1, 4, 1, 5], [9, 2, 6, 5, 3, 5]),
        ]
        for first, second in cases:
            with self.subTest(first=first, second=second):
                self.assertAlmostEqual(mann_whitney.mann_whitney(first, second).p_value,
                                       brute_force_p_value(first, second), places=12)

    def test_is_symmetric_in_its_samples(self):
        first, second = [3.0, 1.0, 4.0, 1.0, 5.0], [9.0, 2.0, 6.0]
        forward, backward = mann_whitney.mann_whitney(first, second), mann_whitney.mann_whitney(second, first)
        self.assertAlmostEqual(forward.p_value, backward.p_value, places=12)
        self.assertEqual(forward.u + backward.u, len(first) * len(second))

    def test_calls_samples_of_one_value_the_same(self):
        self.assertEqual(mann_whitney.mann_whitney([2.0] * 4, [2.0] * 5).p_value, 1.0)
        self.assertEqual(mann_whitney.mann_whitney([2.0] * 20, [2.0] * 20).p_value, 1.0)

    def test_refuses_an_empty_sample(self):
        with self.assertRaises(ValueError):
            mann_whitney.mann_whitney([], [1.0])

    def test_smallest_p_value_is_that_of_fully_separated_samples(self):
        for first, second in ((3, 3), (5, 5), (4, 6)):
            with self.subTest(first=first, second=second):
                separated = mann_whitney.mann_whitney(list(range(first)), list(range(first, first + second)))
                self.assertAlmostEqual(mann_whitney.smallest_p_value(first, second), separated.p_value, places=12)


class NormalApproximationTest(unittest.TestCase):
    def test_large_samples_use_it(self):
        result = mann_whitney.mann_whitney(list(range(20)), list(range(20, 40)))
        self.assertFalse(result.exact)
        self.assertEqual(result.u, 0)
        # z = (200 - 0.5) / sqrt(20 * 20 * 41 / 12)
        self.assertAlmostEqual(result.p_value, math.erfc(199.5 / math.sqrt(400 * 41 / 12) / math.sqrt(2)), places=15)

    def test_stays_near_the_exact_value_where_both_can_be_counted(self):
        first = [0, 2, 3, 5, 8, 9, 11, 14, 15, 17, 20, 21, 24, 26, 27]
        second = [1, 4, 6, 7, 10, 12, 13, 16, 18, 19, 22, 23, 25, 28, 29, 30]
        for shift in (0, 3.5, 6.5, 10.5):
            moved = [value + shift for value in second]
            with self.subTest(shift=shift):
                ranks = mann_whitney.doubled_ranks(first + moved)
                exact = mann_whitney.exact_p_value(sum(ranks[:len(first)]), tuple(sorted(ranks)), len(first))
                u = sum(ranks[:len(first)]) / 2 - len(first) * (len(first) + 1) / 2
                approximate = mann_whitney.normal_p_value(u, len(first), len(moved), [])
                self.assertAlmostEqual(approximate, exact, delta=0.01)

    def test_ties_narrow_the_variance(self):
        # Half the values tied at one point: without the correction the
        # variance is larger and the p-value too.
        first, second = [1.0] * 10 + list(range(10, 20)), [1.0] * 10 + list(range(20, 30))
        u = mann_whitney.mann_whitney(first, second).u
        corrected = mann_whitney.normal_p_value(u, 20, 20, [20])
        uncorrected = mann_whitney.normal_p_value(u, 20, 20, [])
        self.assertLess(corrected, uncorrected)
        self.assertAlmostEqual(mann_whitney.mann_whitney(first, second).p_value, corrected, places=15)


def run_compare(*arguments: str) -> tuple[int, str, str]:
    output, errors = io.StringIO(), io.StringIO()
    with redirect_stdout(output), redirect_stderr(errors):
        try:
            status = compare.main(list(arguments))
        except SystemExit as exit:  # argparse's usage errors
            status = exit.code
    return status, output.getvalue(), errors.getvalue()


def table_rows(output: str) -> dict[str, list[str]]:
    rows = {}
    for line in output.splitlines():
        cells = [cell.strip() for cell in line.strip().strip("|").split("|")]
        if line.startswith("| ") and cells[0] != "benchmark":
            rows[cells[0]] = cells[1:]
    return rows


class FixtureComparisonTest(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.status, cls.output, cls.errors = run_compare(str(FIXTURE_A), str(FIXTURE_B))
        cls.rows = table_rows(cls.output)

    def test_judges_each_benchmark_by_its_ratio_and_p_value(self):
        self.assertEqual(self.status, 0)
        self.assertEqual(self.rows, {
            # medians A, B, B/A, p, verdict
            "fast_copy/size:64/dst:0/src:0": ["12.00", "22.00", "1.833", "0.008", "faster"],
            "memcpy/size:64/dst:0/src:0": ["12.00", "7.00", "0.583", "0.008", "slower"],
            "copy_movsb/size:64/dst:0/src:0": ["14.00", "15.00", "1.071", "0.690", "same"],
            # B kept the median aggregate alone: a ratio, no test.
            "fast_copy/size:128/dst:0/src:0": ["22.00", "25.00", "1.136", "-", "-"],
        })
        self.assertIn("B is faster at 1, slower at 1, the same at 1 of 4 benchmarks", self.output)
        self.assertIn("note: 1 benchmark without repetitions in one of the runs", self.output)

    def test_warns_of_the_run_whose_canary_moved_only(self):
        self.assertIn("warning: the machine's speed moved by more than 5% during run B "
                      "(canary: cache 48.2%, memory 3.1% over 40 samples)", self.output)
        self.assertNotIn("during run A", self.output)
        # Above the table, where it qualifies every row.
        self.assertLess(self.output.index("warning:"), self.output.index("| benchmark"))

    def test_names_the_benchmarks_one_run_lacks(self):
        # memcpy at 128 bytes failed in B; the loop is missing there, the streaming kernel in A.
        self.assertIn("only in A (missing or failed in B): 2 benchmarks (memcpy/size:128/dst:0/src:0, "
                      "load_store_loop_64/size:64/dst:0/src:0)", self.output)
        self.assertIn("only in B (missing or failed in A): 1 benchmark (copy_stream_avx/size:64/dst:0/src:0)",
                      self.output)

    def test_states_each_run_and_its_canary(self):
        self.assertIn(f"A: {FIXTURE_A} (host fixture", self.output)
        self.assertIn("canary cache 1.0%, memory 2.0% over 12 samples)", self.output)


class OptionsTest(unittest.TestCase):
    def test_a_stricter_level_leaves_five_repetitions_unable_to_call(self):
        status, output, _ = run_compare(str(FIXTURE_A), str(FIXTURE_B), "--alpha", "0.005")
        self.assertEqual(status, 0)
        verdicts = {name: cells[4] for name, cells in table_rows(output).items()}
        self.assertEqual(verdicts["fast_copy/size:64/dst:0/src:0"], "same")
        self.assertIn("note: 3 benchmarks with too few repetitions for any p-value below 0.005", output)

    def test_filter_keeps_the_matching_benchmarks(self):
        status, output, _ = run_compare(str(FIXTURE_A), str(FIXTURE_B), "--filter", "^memcpy/")
        self.assertEqual(status, 0)
        self.assertEqual(list(table_rows(output)), ["memcpy/size:64/dst:0/src:0"])
        self.assertIn("only in A (missing or failed in B): 1 benchmark (memcpy/size:128/dst:0/src:0)", output)
        self.assertNotIn("copy_stream_avx", output)

    def test_exit_status(self):
        fixtures = (str(FIXTURE_A), str(FIXTURE_B))
        cases = [
            ("B slower somewhere, asked to fail", [*fixtures, "--fail-on-slower"], 3),
            ("nothing slower, asked to fail", [*fixtures, "--fail-on-slower", "--filter", "fast_copy"], 0),
            ("nothing in common", [*fixtures, "--filter", "no_such_routine"], 1),
            ("a file that is not there", [str(FIXTURE_A), str(HERE / "fixtures" / "missing.json")], 1),
            ("a time is not a rate", [*fixtures, "--counter", "real_time"], 2),
            ("ticks per call are a time too", [*fixtures, "--counter", "ticks_per_call"], 2),
            ("a level outside (0, 1)", [*fixtures, "--alpha", "1.5"], 2),
            ("a filter that is no regex", [*fixtures, "--filter", "("], 2),
        ]
        for title, arguments, expected in cases:
            with self.subTest(title):
                status, _, _ = run_compare(*arguments)
                self.assertEqual(status, expected)

    def test_a_file_that_is_no_json_is_refused_with_its_name(self):
        with tempfile.TemporaryDirectory() as folder:
            broken = Path(folder) / "broken.json"
            broken.write_text("{not json")
            status, output, errors = run_compare(str(FIXTURE_A), str(broken))
        self.assertEqual(status, 1)
        self.assertEqual(output, "")
        self.assertIn("compare.py:", errors)

    def test_a_run_without_canary_is_said_to_have_none(self):
        document = json.loads(FIXTURE_A.read_text())
        del document["context"]["canary"]
        with tempfile.TemporaryDirectory() as folder:
            older = Path(folder) / "older.json"
            older.write_text(json.dumps(document))
            status, output, _ = run_compare(str(older), str(FIXTURE_A))
        self.assertEqual(status, 0)
        self.assertIn("note: run A recorded no canary", output)
        self.assertNotIn("warning:", output)
        # The same repetitions in both: every benchmark the same, p = 1.
        for name, cells in table_rows(output).items():
            self.assertEqual(cells[2:], ["1.000", "1.000", "same"], name)


class CanaryMovesTest(unittest.TestCase):
    def test_the_suites_rule_when_the_run_has_it(self):
        steady = "cache 2.1%, memory 3.0%, processor share 99.0% (the middle 80% of 40 readings; the share: ...)"
        cases = [
            (steady, False),
            ("cache 15.0%, memory 3.0%, processor share 99.0% (...)", True),
            ("cache 2.1%, memory 30.0%, processor share 99.0% (...)", True),
            ("cache 2.1%, memory 3.0%, processor share 50.0% (...)", True),
        ]
        for text, warns in cases:
            with self.subTest(text):
                context = {"canary": "cache 48.2%, memory 393.0% over 40 samples", "canary_moves": text}
                run = compare.Run(Path("x.json"), context, {})
                warnings = compare.canary_warnings({"A": run})
                self.assertEqual(bool(warnings), warns, warnings)
        self.assertIsNone(compare.canary_moves({"canary_moves": "unreadable"}))


class CanaryTextTest(unittest.TestCase):
    def test_reads_both_kinds(self):
        cases = [
            ({"canary": "cache 1.4%, memory 3.1% over 12 samples"}, {"cache": 0.014, "memory": 0.031}),
            ({"canary": "cache 482.0%, memory 156.3% over 40 samples"}, {"cache": 4.82, "memory": 1.563}),
            ({}, None),
            ({"canary": "unreadable"}, None),
        ]
        for context, expected in cases:
            with self.subTest(context=context):
                spreads = compare.canary_spreads(context)
                if expected is None:
                    self.assertIsNone(spreads)
                else:
                    self.assertEqual(spreads.keys(), expected.keys())
                    for kind, value in expected.items():
                        self.assertAlmostEqual(spreads[kind], value)


if __name__ == "__main__":
    unittest.main()
