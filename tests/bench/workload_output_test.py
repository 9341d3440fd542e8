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
import resource
import shlex
import signal
import subprocess
import tempfile
import time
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
COPY_ROUTINES = "^(fast_copy(_vs_memcpy)?|memcpy|load_store_loop_64|copy_[a-z0-9_]+)"
COPY_PAIR = "fast_copy_vs_memcpy"
PAIR_COUNTERS = ("ratio", "trials", "challenger_ticks", "reference_ticks")


def copy_pool_names(names: list[str]) -> list[str]:
    """The copy routines' pool benchmarks, without the pairs."""
    return [name for name in names
            if "/pool:" in name and name.split("/")[0] not in MOVE_SET_ROUTINES + COMPARE_ROUTINES + (COPY_PAIR,)]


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

    def test_pairs_fast_copy_with_memcpy_on_every_distribution_it_replays(self):
        expected = {name.replace("fast_copy/", f"{COPY_PAIR}/", 1) for name in copy_pool_names(self.listed)
                    if name.startswith("fast_copy/distribution:")}
        listed = {name for name in self.listed if name.startswith(f"{COPY_PAIR}/") and "/pool:" in name}
        self.assertEqual(listed, expected)
        self.assertIn(f"{COPY_PAIR}/distribution:service-2/pool:L1", listed)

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
        self.assertIn(f"{COPY_PAIR}/distribution:tiny-sizes/pool:L1", timed)
        for entry in self.benchmarks:
            self.assertFalse(entry.get("error_occurred"), entry)
            self.assertGreater(entry["iterations"], 0, entry["name"])
            for counter in PAIR_COUNTERS if entry["name"].startswith(COPY_PAIR) else COUNTERS:
                self.assertGreater(entry[counter], 0.0, f"{entry['name']} {counter}")

    def test_counts_the_calls_of_a_replay(self):
        # tiny-sizes copies 3, 8 or 9 bytes: between 3 and 9 per call.
        for entry in self.benchmarks:
            if "/distribution:tiny-sizes/" in entry["name"] and not entry["name"].startswith(COPY_PAIR):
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
                (["--cache_sizes=1M,48K,32M"], "(the sizes decrease; give them in the order L1, L2, LLC"),
                ([f"--cache_sizes={2**64 - 1},{2**64 - 1},{2**64 - 1}"],
                 "more than the"),
                (["--distribution=/dev/zero"], "distribution /dev/zero: is a character device, not a file of numbers"),
                (["--move_distribution=/dev/zero"], "move distribution /dev/zero: is a character device"),
                ([f"--set_distribution={folder}"], f"set distribution {folder}: is a directory"),
                ([f"--distribution={fifo(folder)}"], "fifo.csv: is empty"),
            ]
            assert_refused(self, cases, "fast_copy/size:1/dst:0/src:0")


@unittest.skipIf(runner(), "an emulator needs address space of its own")
class ResourceTest(unittest.TestCase):
    """Memory or a thread the system refuses: one line naming it and exit
    status 1, never an abort, and the results file of before kept."""

    def test_a_refused_pool_or_thread_ends_the_run_cleanly(self):
        cases = [
            # (address-space limit, stack limit, benchmark, what the line says)
            # The 1 GiB cold pool cannot fit (or the canary's blocks before it).
            (800 << 20, None, "fast_copy/distribution:database-1/pool:cold", "copy_suite: cannot allocate "),
            (6 << 30, 4 << 30, "fast_copy/size:1048576/threads:4",
             "copy_suite: cannot start thread "),
        ]
        if len(os.sched_getaffinity(0)) < 4:
            cases = cases[:1]
        for address_space, stack, benchmark, said in cases:
            with self.subTest(benchmark=benchmark), tempfile.TemporaryDirectory() as folder:
                out = Path(folder) / "results.json"
                out.write_text("previous")

                def limit():
                    resource.setrlimit(resource.RLIMIT_AS, (address_space, address_space))
                    if stack is not None:
                        resource.setrlimit(resource.RLIMIT_STACK, (stack, stack))

                result = subprocess.run([os.environ["COPY_SUITE"], f"--benchmark_filter=^{benchmark}$",
                                         "--benchmark_min_time=0.001", f"--benchmark_out={out}",
                                         "--benchmark_out_format=json"], capture_output=True, text=True,
                                        timeout=300, preexec_fn=limit)
                self.assertEqual(result.returncode, 1, result.stderr)
                self.assertIn(said, result.stderr)
                self.assertNotIn("terminate", result.stderr)
                self.assertEqual(out.read_text(), "previous")
                self.assertEqual([path.name for path in Path(folder).iterdir()], ["results.json"])


def fifo(folder: str) -> str:
    """A FIFO nobody writes to: the suite must refuse it, not wait."""
    path = Path(folder) / "fifo.csv"
    os.mkfifo(path)
    return str(path)


class ResultsFileTest(unittest.TestCase):
    """--benchmark_out=PATH is replaced whole at the end of a run: a run that
    stops early leaves the file of before, a link at PATH in a folder others
    may write is replaced rather than followed, and no temporary file stays
    behind."""

    def test_the_results_file_is_replaced_only_by_a_finished_run(self):
        with tempfile.TemporaryDirectory() as folder:
            os.chmod(folder, 0o1777)  # shared, as /tmp is
            out = Path(folder) / "results.json"
            victim = Path(folder) / "victim.txt"
            victim.write_text("not the suite's\n")
            filter_one = "--benchmark_filter=^fast_copy/size:1/dst:0/src:0$"
            cases = [
                # (what stands at PATH before, options, exit status, PATH's text afterwards: None = fresh results)
                ("previous", ["--distribution=/dev/zero"], 1, "previous"),
                ("previous", ["--cache_sizes=1M,48K,32M"], 1, "previous"),
                ("previous", ["--benchmark_filter=^no-such-benchmark$"], 0, "previous"),
                ("previous", [], 0, None),
                ("link", [], 0, None),
            ]
            for before, options, status, after in cases:
                with self.subTest(before=before, options=options):
                    out.unlink(missing_ok=True)
                    if before == "link":
                        out.symlink_to(victim)
                    else:
                        out.write_text(before)
                    result = run_suite(filter_one, *options, "--benchmark_min_time=0.001", f"--benchmark_out={out}",
                                       "--benchmark_out_format=json", timeout=120)
                    self.assertEqual(result.returncode, status, result.stderr)
                    self.assertFalse(out.is_symlink())
                    if after is None:
                        self.assertEqual(json.loads(out.read_text())["benchmarks"][0]["name"],
                                         "fast_copy/size:1/dst:0/src:0")
                    else:
                        self.assertEqual(out.read_text(), after)
                    self.assertEqual(victim.read_text(), "not the suite's\n")
                    self.assertEqual(sorted(path.name for path in Path(folder).iterdir()),
                                     sorted(["results.json", "victim.txt"]))

    def test_an_interrupted_run_leaves_the_results_of_before(self):
        """Whenever the interrupt comes (the wait is no measurement: the
        outcome is the same at any moment of the run)."""
        for interrupt in (signal.SIGINT, signal.SIGTERM):
            with self.subTest(interrupt=interrupt.name), tempfile.TemporaryDirectory() as folder:
                out = Path(folder) / "results.json"
                out.write_text("previous")
                run = subprocess.Popen(runner() + [os.environ["COPY_SUITE"], "--benchmark_filter=/dst:0/src:0$",
                                                   f"--benchmark_out={out}", "--benchmark_out_format=json"],
                                       stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
                time.sleep(1)
                run.send_signal(interrupt)
                self.assertEqual(run.wait(timeout=120), -interrupt)
                self.assertEqual(out.read_text(), "previous")
                self.assertEqual([path.name for path in Path(folder).iterdir()], ["results.json"])

    def test_a_failed_write_of_standard_output_fails_the_run(self):
        with open("/dev/full", "w") as full:
            result = subprocess.run(runner() + [os.environ["COPY_SUITE"], "--benchmark_filter=^fast_copy/size:1/dst:0/src:0$",
                                     "--benchmark_min_time=0.001"], stdout=full, stderr=subprocess.PIPE, text=True,
                                    timeout=120)
        self.assertEqual(result.returncode, 1)
        self.assertIn("copy_suite: the results could not be written to standard output", result.stderr)


if __name__ == "__main__":
    unittest.main()
