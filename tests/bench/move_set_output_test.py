#!/usr/bin/env python3
"""Runs copy_suite's move and fill families briefly, with small pools given
by --cache_sizes, and checks what they register and report: each routine at
every fixed size and move case it is a valid move for (REP MOVSB never
backward), the shipped and given distributions of each family in the pools
their calls fit, the counters of each result and of the paired trials, the
context, and the refusal of malformed files. No timing is judged.

Environment: COPY_SUITE names the program (and COPYLIB_INFO, as for
workload_output_test.py, whose helpers these tests share)."""

from __future__ import annotations

import functools
import json
import tempfile
import unittest
from pathlib import Path

from workload_output_test import assert_refused, largest_room, pool_half, run_suite, written_file

HERE = Path(__file__).resolve().parent
SHIPPED = HERE.parent.parent / "bench" / "distributions"
TINY = HERE / "fixtures" / "distributions" / "tiny-sizes.csv"
KIB, MIB, GIB = 1 << 10, 1 << 20, 1 << 30
CACHE_SIZES = "32K,256K,2M"
POOLS = {"L1": 16 * KIB, "L2": 128 * KIB, "LLC": MIB, "cold": GIB}
MOVE_CASES = ["disjoint"] + [f"{direction}:{distance}" for direction in ("forward", "backward")
                             for distance in (1, 24, 100)]
# Moved back and forth between two blocks, up to 4 KiB; copies too.
CHAIN_LARGEST = 4096
PAIR_COUNTERS = ("ratio", "trials", "challenger_ticks", "reference_ticks")
# The interval needs 6 trials; with fewer its bounds are left out (JSON has no
# infinity) and the label says so.
FEWEST_BOUNDED_TRIALS = 6
POOL_COUNTERS = ("ticks_per_call", "bytes_per_tick", "calls_per_second", "bytes_per_second")


def counts() -> list[int]:
    """1 B to 64 MiB: the powers of two and an odd size near the middle of each two."""
    sizes = []
    for power in range(27):
        sizes.append(1 << power)
        odd = ((3 << power) >> 1) | 1
        if power < 26 and odd > 1 << power:
            sizes.append(odd)
    return sizes


def fits(path: Path, pool: str) -> bool:
    return largest_room(path) <= pool_half(POOLS[pool])


class MoveSetFamiliesTest(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.folder = tempfile.TemporaryDirectory()
        folder = Path(cls.folder.name)
        # A move distribution may share a copy distribution's name: the families' names are their own.
        cls.own_move = folder / "uniform-384-4096.csv"
        cls.own_move.write_text((SHIPPED / "uniform-384-4096.csv").read_text())
        options = [f"--cache_sizes={CACHE_SIZES}", f"--move_distribution={TINY}",
                   f"--move_distribution={cls.own_move}", f"--set_distribution={TINY}"]
        cls.listed = run_suite(*options, "--benchmark_list_tests=true").stdout.split()
        cls.moves = ["memmove", "move_movsb"] + (["fast_move"] if "fast_move/size:1/disjoint" in cls.listed else [])
        cls.sets = ["memset", "set_stosb"] + (["fast_set"] if "fast_set/size:1/offset:0" in cls.listed else [])
        out = folder / "move_set.json"
        cls.result = run_suite(*options, "--benchmark_filter=^(fast_move|memmove|move_movsb|fast_set|memset|set_stosb|"
                                         "fast_copy|memcpy)(_vs_[a-z]+)?/(size:(1|25|4096|98305)/([bfo]|disjoint|chain)|"
                                         "distribution:tiny-sizes/pool:L1$)",
                               "--benchmark_min_time=0.001", f"--benchmark_out={out}", "--benchmark_out_format=json")
        cls.document = json.loads(out.read_text()) if out.exists() else {}
        cls.benchmarks = cls.document.get("benchmarks", [])
        cls.context = cls.document.get("context", {})

    @classmethod
    def tearDownClass(cls):
        cls.folder.cleanup()

    def test_exits_cleanly(self):
        self.assertEqual(self.result.returncode, 0, self.result.stderr)

    def test_registers_every_move_case_at_every_size_rep_movsb_never_backward(self):
        expected = {f"{routine}/size:{count}/{case}" for routine in self.moves for count in counts()
                    for case in MOVE_CASES + (["chain"] if count <= CHAIN_LARGEST else [])
                    if not (routine == "move_movsb" and case.startswith("backward"))}
        listed = {name for name in self.listed
                  if name.split("/")[0] in self.moves and "/pool:" not in name}
        self.assertEqual(sorted(listed ^ expected), [])
        self.assertIn("move_movsb/size:67108864/forward:1", listed)
        self.assertNotIn("move_movsb/size:4096/backward:24", listed)
        self.assertNotIn("memmove/size:134217728/disjoint", self.listed)
        self.assertIn("move_movsb/size:4096/chain", listed)
        self.assertNotIn("memmove/size:6145/chain", listed)

    def test_times_the_copies_on_the_chain_cases_only(self):
        # Their own families' names have a value in every part past the routine's.
        copies = {name for name in self.listed if name.split("/")[0] in ("fast_copy", "memcpy", "fast_copy_vs_memcpy")
                  and len(name.split("/")) == 3 and ":" not in name.split("/")[2]}
        expected = {f"{routine}/size:{count}/chain" for routine in ("fast_copy", "memcpy", "fast_copy_vs_memcpy")
                    for count in counts() if count <= CHAIN_LARGEST}
        self.assertEqual(sorted(copies ^ expected), [])

    def test_registers_every_fill_at_both_offsets_at_every_size(self):
        expected = {f"{routine}/size:{count}/offset:{offset}" for routine in self.sets for count in counts()
                    for offset in (0, 7)}
        listed = {name for name in self.listed if name.split("/")[0] in self.sets and "/pool:" not in name}
        self.assertEqual(sorted(listed ^ expected), [])

    def test_replays_each_familys_distributions_in_the_pools_they_fit(self):
        for routines, folder, given in ((self.moves, "move", [TINY, self.own_move]), (self.sets, "set", [TINY])):
            distributions = sorted((SHIPPED / folder).glob("*.csv")) + given
            self.assertEqual(len(distributions), 6 + len(given))
            expected = {f"{routine}/distribution:{path.stem}/pool:{pool}" for routine in routines
                        for path in distributions for pool in POOLS if fits(path, pool)}
            listed = {name for name in self.listed if name.split("/")[0] in routines and "/distribution:" in name}
            with self.subTest(family=folder):
                self.assertEqual(sorted(listed ^ expected), [])
        # Named as a copy distribution, replayed as a move one.
        self.assertIn("memmove/distribution:uniform-384-4096/pool:L1", self.listed)
        self.assertNotIn("memset/distribution:uniform-384-4096/pool:L1", self.listed)

    def test_pairs_the_library_with_the_c_library_when_it_is_there(self):
        for challenger, reference, sample in (("fast_move", "memmove", "size:4096/backward:1"),
                                              ("fast_set", "memset", "size:4096/offset:7")):
            pair = f"{challenger}_vs_{reference}/{sample}"
            with self.subTest(pair=pair):
                present = challenger in self.moves + self.sets
                self.assertEqual(pair in self.listed, present)

    def test_runs_the_routines_of_one_case_side_by_side(self):
        for routines in (self.moves, self.sets):
            # A pair times both sides itself: it may come later.
            cases = [name.split("/", 1)[1] for name in self.listed if name.split("/")[0] in routines]
            seen: list[str] = []
            for case in cases:
                if not seen or seen[-1] != case:
                    self.assertFalse(case in seen, f"{case} comes back after other cases")
                    seen.append(case)

    def test_every_result_is_exact_and_has_its_counters(self):
        timed = {entry["name"] for entry in self.benchmarks}
        for name in ("memmove/size:25/backward:24", "move_movsb/size:98305/forward:1", "set_stosb/size:1/offset:7",
                     "memmove/size:25/chain", "memcpy/size:4096/chain",
                     "memset/distribution:tiny-sizes/pool:L1", "move_movsb/distribution:tiny-sizes/pool:L1"):
            self.assertIn(name, timed)
        for entry in self.benchmarks:
            name = entry["name"]
            self.assertFalse(entry.get("error_occurred"), entry)
            if "_vs_" in name:
                counters = PAIR_COUNTERS
                if entry["trials"] >= FEWEST_BOUNDED_TRIALS:
                    self.assertLessEqual(entry["ratio_low"], entry["ratio"], name)
                    self.assertLessEqual(entry["ratio"], entry["ratio_high"], name)
                else:
                    self.assertNotIn("ratio_low", entry, name)
                    self.assertNotIn("ratio_high", entry, name)
                    self.assertIn("too few trials", entry.get("label", ""), name)
            else:
                counters = POOL_COUNTERS if "/pool:" in name else ("bytes_per_tick", "bytes_per_second")
            for counter in counters:
                self.assertGreater(entry[counter], 0.0, f"{name} {counter}")

    def test_the_context_states_each_familys_distributions(self):
        self.assertIn(str(SHIPPED / "move" / "storage.csv"), self.context["move_distribution_storage"])
        self.assertIn(str(SHIPPED / "set" / "storage.csv"), self.context["set_distribution_storage"])
        self.assertIn(str(SHIPPED / "storage.csv"), self.context["distribution_storage"])
        self.assertIn(str(self.own_move), self.context["move_distribution_uniform-384-4096"])
        self.assertIn("sizes 0 to 9, mean 5.8 bytes", self.context["set_distribution_tiny-sizes"])


class RefusalTest(unittest.TestCase):
    """A malformed move or fill distribution: a message naming the family, the
    file and the fault, exit status 1, and no benchmark run."""

    def test_refuses_malformed_files(self):
        with tempfile.TemporaryDirectory() as folder:
            written = functools.partial(written_file, folder)
            missing = str(Path(folder) / "absent.csv")
            cases = [
                ([f"--move_distribution={missing}"], f"move distribution {missing}: cannot be opened"),
                ([f"--set_distribution={written('word.csv', '0.5,half')}"],
                 "set distribution " + str(Path(folder) / "word.csv") + ": entry 1 (size 1) is not a number"),
                ([f"--set_distribution={written('zeros.csv', '0,0')}"], "zeros.csv: holds only zeros"),
                ([f"--move_distribution={written('storage.csv', '1')}"],
                 "storage.csv: another distribution is already named storage"),
                # Both families' faults at once.
                ([f"--move_distribution={written('negative.csv', '1,-1')}", f"--set_distribution={missing}"],
                 "negative.csv: entry 1 (size 1) is negative"),
                ([f"--move_distribution={written('fine.csv', '1')}", f"--set_distribution={missing}"],
                 f"set distribution {missing}: cannot be opened"),
            ]
            assert_refused(self, cases, "memmove/size:1/disjoint")

    def test_lists_its_options_in_help(self):
        help_text = run_suite("--help", timeout=60).stdout
        self.assertIn("--move_distribution=PATH", help_text)
        self.assertIn("--set_distribution=PATH", help_text)


if __name__ == "__main__":
    unittest.main()
