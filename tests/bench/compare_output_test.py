#!/usr/bin/env python3
"""Runs copy_suite's compare family briefly, with small pools given by
--cache_sizes, and checks what it registers and reports: each routine at every
fixed size and difference place, each family's shipped distributions and a
given one in every pool, the counters of each result and of the paired trials,
the context, and the refusal of malformed files. No timing is judged.

Environment: COPY_SUITE names the program (and COPYLIB_INFO, as for
workload_output_test.py, whose helpers these tests share)."""

from __future__ import annotations

import functools
import json
import tempfile
import unittest
from pathlib import Path

from workload_output_test import assert_refused, run_suite, written_file

HERE = Path(__file__).resolve().parent
SHIPPED = HERE.parent.parent / "bench" / "distributions" / "compare"
CACHE_SIZES = "32K,256K,2M"
POOLS = ("L1", "L2", "LLC", "cold")
PLACES = ("equal", "first", "middle", "last")
FAMILIES = {"memcmp": ("fast_compare", "memcmp"), "bcmp": ("fast_differ", "bcmp")}
PAIR_COUNTERS = ("ratio", "trials", "challenger_ticks", "reference_ticks")


class CompareFamilyTest(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.folder = tempfile.TemporaryDirectory()
        cls.own = Path(cls.folder.name) / "own-mix.csv"
        cls.own.write_text("0:0.1,3:0.3,40:0.4,70:0.15,600:0.05\n0:1\n1:1\n")
        options = [f"--cache_sizes={CACHE_SIZES}", f"--compare_distribution={cls.own}"]
        cls.listed = run_suite(*options, "--benchmark_list_tests=true").stdout.split()
        out = Path(cls.folder.name) / "compare.json"
        cls.result = run_suite(*options, "--benchmark_filter=^(fast_compare|memcmp|fast_differ|bcmp)(_vs_[a-z]+)?/"
                                         "(size:(1|64|129|4096)/|distribution:(own-mix|memcmp-fleet)/pool:L1$)",
                               "--benchmark_min_time=0.001", f"--benchmark_out={out}", "--benchmark_out_format=json")
        cls.document = json.loads(out.read_text()) if out.exists() else {}
        cls.benchmarks = cls.document.get("benchmarks", [])
        cls.context = cls.document.get("context", {})

    @classmethod
    def tearDownClass(cls):
        cls.folder.cleanup()

    def test_exits_cleanly(self):
        self.assertEqual(self.result.returncode, 0, self.result.stderr)

    def test_registers_every_routine_and_pair_at_every_size_and_place(self):
        for challenger, reference in FAMILIES.values():
            for routine in (challenger, reference, f"{challenger}_vs_{reference}"):
                for size in (1, 7, 33, 64, 65, 129, 1000, 1 << 20):
                    for place in PLACES:
                        self.assertIn(f"{routine}/size:{size}/{place}", self.listed)

    def test_each_family_replays_its_own_files_and_the_given_one_in_every_pool(self):
        shipped = sorted(path.stem for path in SHIPPED.glob("*.csv"))
        self.assertEqual(len(shipped), 14)
        for prefix, (challenger, reference) in FAMILIES.items():
            for routine in (challenger, reference, f"{challenger}_vs_{reference}"):
                for pool in POOLS:
                    for name in shipped:
                        registered = f"{routine}/distribution:{name}/pool:{pool}" in self.listed
                        self.assertEqual(registered, name.startswith(prefix + "-"), (routine, name, pool))
                    self.assertIn(f"{routine}/distribution:own-mix/pool:{pool}", self.listed)

    def test_every_result_has_its_counters(self):
        names = [b["name"] for b in self.benchmarks]
        self.assertIn("fast_compare_vs_memcmp/distribution:memcmp-fleet/pool:L1", names)
        self.assertIn("fast_differ_vs_bcmp/distribution:own-mix/pool:L1", names)
        self.assertIn("bcmp/size:129/middle", names)
        for benchmark in self.benchmarks:
            with self.subTest(benchmark=benchmark["name"]):
                self.assertNotIn("error_message", benchmark)
                if "_vs_" in benchmark["name"]:
                    for counter in PAIR_COUNTERS:
                        self.assertIn(counter, benchmark)
                    self.assertIn(" over ", benchmark["label"])
                else:
                    self.assertGreater(benchmark["ticks_per_call"], 0)
                    self.assertGreater(benchmark["bytes_per_tick"], 0)
                if "/distribution:" in benchmark["name"] and "_vs_" not in benchmark["name"]:
                    self.assertGreaterEqual(benchmark["calls_per_window"], 1)

    def test_the_context_names_the_bound_routines_and_each_distribution(self):
        self.assertTrue(self.context["copylib_fast_compare_routine"].startswith("compare_"))
        self.assertTrue(self.context["copylib_fast_differ_routine"].startswith("differ_"))
        self.assertEqual(self.context["compare_distribution_own-mix"], str(self.own))
        self.assertTrue(self.context["compare_distribution_memcmp-fleet"].endswith("memcmp-fleet.csv"))

    def test_refuses_malformed_files(self):
        with tempfile.TemporaryDirectory() as folder:
            written = functools.partial(written_file, folder)
            missing = str(Path(folder) / "absent.csv")
            cases = [
                ([f"--compare_distribution={missing}"], f"compare distribution {missing}: cannot be opened"),
                ([f"--compare_distribution={written('word.csv', '1:0.5,2:half')}"],
                 "word.csv: pair 2 of the first line is not SIZE:PROBABILITY"),
                ([f"--compare_distribution={written('zeros.csv', '1:0,2:0')}"], "zeros.csv: the probabilities"),
                ([f"--compare_distribution={written('memcmp-fleet.csv', '1:1')}"],
                 "another distribution is already named memcmp-fleet"),
            ]
            assert_refused(self, cases, "memcmp/size:1/equal")


if __name__ == "__main__":
    unittest.main()
