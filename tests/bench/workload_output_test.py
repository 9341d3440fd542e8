#!/usr/bin/env python3
"""Runs copy_suite's workload families (size distributions and fixed sizes in
the cache-state pools) briefly, with small pools given by --cache_sizes, and
checks their JSON output: the benchmarks registered for the routines this
processor can run, the counters of each result, the context that states the
pools and the distributions, and the refusal of malformed options. No timing
is judged.

Environment: COPY_SUITE and COPYLIB_INFO name the programs; RUNNER, when set,
is a command that runs both (e.g. "qemu-x86_64 -cpu Haswell"). Under a
RUNNER the 1 GiB cold pool is left out of the timed run."""

from __future__ import annotations

import functools
import json
import os
import re
import shlex
import subprocess
import tempfile
import unittest
from pathlib import Path

HERE = Path(__file__).resolve().parent
SHIPPED = HERE.parent.parent / "bench" / "distributions"
TINY = HERE / "fixtures" / "distributions" / "tiny-sizes.csv"
KIB, MIB, GIB = 1 << 10, 1 << 20, 1 << 30
CACHE_SIZES = "32K,256K,2M"
POOLS = {"L1": 16 * KIB, "L2": 128 * KIB, "LLC": MIB, "cold": GIB}
SIZES = [4 ** power for power in range(6, 14)]  # 4 KiB to 64 MiB
ANY_CALL = ("fast_copy", "memcpy", "copy_movsb", "load_store_loop_64", "copy_sse2", "copy_sse2_unaligned")
FROM_LEVEL = {"copy_ssse3": 6, "copy_avx": 11, "copy_avx512f": 15, "copy_avx512bw": 16}
COUNTERS = ("ticks_per_call", "bytes_per_tick", "calls_per_second", "bytes_per_second")
# The move and fill families share the pools (move_set_output_test.py checks them).
MOVE_SET_ROUTINES = ("fast_move", "memmove", "move_movsb", "fast_move_vs_memmove",
                     "fast_set", "memset", "set_stosb", "fast_set_vs_memset")
# So does the compare family, in pools of its own (compare_output_test.py).
COMPARE_ROUTINES = ("fast_compare", "memcmp", "fast_compare_vs_memcmp", "fast_differ", "bcmp", "fast_differ_vs_bcmp")
COPY_ROUTINES = "^(fast_copy|memcpy|load_store_loop_64|copy_[a-z0-9_]+)"


def copy_pool_names(names: list[str]) -> list[str]:
    return [name for name in names
            if "/pool:" in name and name.split("/")[0] not in MOVE_SET_ROUTINES + COMPARE_ROUTINES]


def runner() -> list[str]:
    return shlex.split(os.environ.get("RUNNER", ""))


def run_suite(*arguments: str, timeout: int = 600) -> subprocess.CompletedProcess:
    return subprocess.run(runner() + [os.environ["COPY_SUITE"], *arguments], capture_output=True, text=True,
                          timeout=timeout)


def copylib_facts() -> dict[str, str]:
    output = subprocess.run(runner() + [os.environ["COPYLIB_INFO"]], capture_output=True, text=True,
                            check=True).stdout
    return dict(line.split(": ", 1) for line in output.splitlines())


def largest_room(path: Path) -> int:
    """The bytes the largest call of the file needs, with its offsets, in whole lines."""
    numbers = [float(field) for field in path.read_text().strip().split(",")]
    largest = max(size for size, number in enumerate(numbers) if number > 0)
    return (largest + 63 + 63) // 64 * 64


def pool_half(pool: int) -> int:
    return pool // 2 // 4096 * 4096


def written_file(folder: str, name: str, text: str) -> str:
    """The path of a file of the folder, written with the text."""
    path = Path(folder) / name
    path.write_text(text)
    return str(path)


def assert_refused(test: unittest.TestCase, cases: list[tuple[list[str], str]], benchmark: str):
    """Each case's options stop the suite with exit status 1 and the message
    on standard error, before the one benchmark the filter names runs."""
    for options, message in cases:
        with test.subTest(message=message):
            result = run_suite(*options, f"--benchmark_filter=^{benchmark}$", "--benchmark_min_time=0.001",
                               timeout=120)
            test.assertEqual(result.returncode, 1, result.stderr)
            test.assertIn(message, result.stderr)
            test.assertNotIn(benchmark, result.stdout)


class WorkloadFamiliesTest(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.facts = copylib_facts()
        cls.level = int(cls.facts["instruction_set_level"])
        cls.folder = tempfile.TemporaryDirectory()
        folder = Path(cls.folder.name)
        # As a recording of sizes 0 to 65536 would be written: too large for the L1 and L2 pools above.
        cls.recorded = folder / "recorded-65537.csv"
        cls.recorded.write_text(",".join(["0.5"] + ["0"] * 65535 + ["0.5"]))
        cls.distributions = sorted(SHIPPED.glob("*.csv")) + [TINY, cls.recorded]
        options = [f"--cache_sizes={CACHE_SIZES}", f"--distribution={TINY}", f"--distribution={cls.recorded}"]
        listing = run_suite(*options, "--benchmark_list_tests=true")
        cls.listed = listing.stdout.split()
        # Timed briefly: two distributions and the sizes up to 256 KiB, the cold pool natively only.
        pools = "(L1|L2|LLC|cold)" if not runner() else "(L1|L2|LLC)"
        out = folder / "workloads.json"
        cls.result = run_suite(*options, f"--benchmark_filter={COPY_ROUTINES}/(distribution:(service-2|tiny-sizes)|size:(4096|16384|65536|262144))"
                                         f"/pool:{pools}$", "--benchmark_min_time=0.001",
                               f"--benchmark_out={out}", "--benchmark_out_format=json")
        cls.document = json.loads(out.read_text()) if out.exists() else {}
        cls.benchmarks = cls.document.get("benchmarks", [])
        cls.context = cls.document.get("context", {})

    @classmethod
    def tearDownClass(cls):
        cls.folder.cleanup()

    def routines(self) -> list[str]:
        return list(ANY_CALL) + [routine for routine, level in FROM_LEVEL.items() if self.level >= level]

    def test_exits_cleanly(self):
        self.assertEqual(self.result.returncode, 0, self.result.stderr)

    def test_registers_each_routine_at_each_pool_its_calls_fit(self):
        expected = set()
        for routine in self.routines():
            for path in self.distributions:
                expected |= {f"{routine}/distribution:{path.stem}/pool:{pool}" for pool, size in POOLS.items()
                             if largest_room(path) <= pool_half(size)}
            expected |= {f"{routine}/size:{size}/pool:{pool}" for pool, pool_size in POOLS.items()
                         for size in SIZES if size <= pool_half(pool_size)}
        listed = set(copy_pool_names(self.listed))
        self.assertEqual(listed, expected)
        # The long recording fits only the LLC and cold pools.
        self.assertIn("fast_copy/distribution:recorded-65537/pool:LLC", listed)
        self.assertNotIn("fast_copy/distribution:recorded-65537/pool:L2", listed)

    def test_leaves_out_routines_that_cannot_take_any_call(self):
        families = {name.split("/")[0] for name in copy_pool_names(self.listed)}
        self.assertEqual(families, set(self.routines()))
        self.assertNotIn("copy_short", families)
        self.assertNotIn("copy_stream_avx", families)

    def test_runs_the_routines_of_one_workload_side_by_side(self):
        workloads = [name.split("/", 1)[1] for name in copy_pool_names(self.listed)]
        seen = []
        for workload in workloads:
            if not seen or seen[-1] != workload:
                self.assertNotIn(workload, seen)
                seen.append(workload)

    def test_every_result_has_its_counters_and_a_correct_copy(self):
        timed = {entry["name"] for entry in self.benchmarks}
        self.assertIn("fast_copy/distribution:tiny-sizes/pool:L1", timed)
        self.assertIn("memcpy/size:4096/pool:L1", timed)
        self.assertIn("copy_movsb/size:262144/pool:LLC", timed)
        for entry in self.benchmarks:
            self.assertFalse(entry.get("error_occurred"), entry)
            self.assertGreater(entry["iterations"], 0, entry["name"])
            for counter in COUNTERS:
                self.assertGreater(entry[counter], 0.0, f"{entry['name']} {counter}")

    def test_counts_the_calls_of_a_replay(self):
        # tiny-sizes copies 3, 8 or 9 bytes: between 3 and 9 per call.
        for entry in self.benchmarks:
            if "/distribution:tiny-sizes/" in entry["name"]:
                bytes_per_call = entry["bytes_per_tick"] * entry["ticks_per_call"]
                self.assertGreater(bytes_per_call, 3.0, entry["name"])
                self.assertLess(bytes_per_call, 9.0, entry["name"])
            if "/size:65536/" in entry["name"]:
                self.assertAlmostEqual(entry["bytes_per_tick"] * entry["ticks_per_call"], 65536.0, delta=1.0)

    def test_the_context_states_the_pools_and_where_their_sizes_came_from(self):
        for pool, size in POOLS.items():
            self.assertEqual(self.context[f"pool_{pool}"], str(size))
        self.assertIn(f"--cache_sizes={CACHE_SIZES}", self.context["pool_sizes_source"])
        self.assertIn("a tick is not a core cycle", self.context["bytes_per_tick"])

    def test_the_context_states_each_distribution_and_the_draw(self):
        for path in self.distributions:
            self.assertIn(str(path), self.context[f"distribution_{path.stem}"])
        self.assertIn("sizes 0 to 9, mean 5.8 bytes", self.context["distribution_tiny-sizes"])
        self.assertIn("65536 calls", self.context["copy_sequence"])
        self.assertIn("seed", self.context["copy_sequence"])


class DefaultPoolsTest(unittest.TestCase):
    def test_follow_the_caches_copylib_finds(self):
        facts = copylib_facts()
        caches = [int(facts[f"data_cache_size_{level}"]) for level in range(1, 5)]
        outermost = max(size for size in caches if size)
        with tempfile.TemporaryDirectory() as folder:
            out = Path(folder) / "one.json"
            result = run_suite("--benchmark_filter=^fast_copy/size:4096/pool:L1$", "--benchmark_min_time=0.001",
                               f"--benchmark_out={out}", "--benchmark_out_format=json")
            self.assertEqual(result.returncode, 0, result.stderr)
            document = json.loads(out.read_text())
        context = document["context"]
        self.assertEqual(context["pool_L1"], str(caches[0] // 2))
        self.assertEqual(context["pool_L2"], str(caches[1] // 2))
        self.assertEqual(context["pool_LLC"], str(outermost // 2))
        self.assertEqual(context["pool_cold"], str(max(2 * outermost, GIB)))
        self.assertIn("copylib", context["pool_sizes_source"])
        self.assertEqual([entry["name"] for entry in document["benchmarks"]], ["fast_copy/size:4096/pool:L1"])


class RefusalTest(unittest.TestCase):
    """Each malformed option: a message naming the file or option and the
    fault, a non-zero exit status, and no benchmark run."""

    def test_refuses_malformed_files_and_cache_sizes(self):
        with tempfile.TemporaryDirectory() as folder:
            written = functools.partial(written_file, folder)
            missing = str(Path(folder) / "absent.csv")
            cases = [
                ([f"--distribution={missing}"], f"{missing}: cannot be opened"),
                ([f"--distribution={written('empty.csv', '')}"], "empty.csv: is empty"),
                ([f"--distribution={written('word.csv', '0.5,half')}"], "word.csv: entry 1 (size 1) is not a number"),
                ([f"--distribution={written('negative.csv', '1,-1')}"], "negative.csv: entry 1 (size 1) is negative"),
                ([f"--distribution={written('zeros.csv', '0,0')}"], "zeros.csv: holds only zeros"),
                ([f"--distribution={written('huge.csv', ','.join(['0'] * (16 * MIB + 1)))}"],
                 "huge.csv: has 16777217 entries"),
                ([f"--distribution={written('storage.csv', '1')}"],
                 "storage.csv: another distribution is already named storage"),
                (["--cache_sizes=48K,1M"], "--cache_sizes=48K,1M: expected three sizes"),
                (["--cache_sizes=48K,1X,32M"], "--cache_sizes=48K,1X,32M: expected three sizes"),
            ]
            assert_refused(self, cases, "fast_copy/size:1/dst:0/src:0")


if __name__ == "__main__":
    unittest.main()
