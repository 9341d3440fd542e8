#!/usr/bin/env python3
"""tools/results/routing_over_processes.py: the medians and spreads over
processes, the two builds side by side, a failed run; and, given the real
program (TUNED_ROUTING_RATIOS), that it reads every size of its table. No
timing is judged: the fake programs print fixed ratios, and of the real
program's run only its table's shape is checked."""

from __future__ import annotations

import io
import json
import os
import subprocess
import sys
import tempfile
import unittest
from contextlib import redirect_stderr, redirect_stdout
from pathlib import Path
from unittest import mock

sys.path.insert(0, str(Path(__file__).resolve().parents[2] / "tools" / "results"))
import routing_over_processes  # noqa: E402

# A program that prints tuned_routing_ratios' lines, its tuned/route ratio
# for 256 bytes taken in turn from RATIOS, one per process (a counter file
# beside it), and the size 8 only when EXTRA_SIZE is set; it logs the
# processors it may run on.
FAKE_PROGRAM = """\
#!{python}
import json, os, pathlib
counter = pathlib.Path(__file__).with_suffix(".count")
run = int(counter.read_text()) if counter.exists() else 0
counter.write_text(str(run + 1))
with open(pathlib.Path(__file__).with_suffix(".processors"), "a") as log:
    print(json.dumps(sorted(os.sched_getaffinity(0))), file=log)
ratio = {ratios}[run % {count}]
print("processor's variant copy_avx512bw, fast_copy bound to copy_tuned_avx512bw_medium_first")
print("size\\troute\\tmemcpy B/tick\\tfast_copy B/tick\\ttuned/route [spread]\\ttuned/untuned [spread]"
      "\\tfast_copy/memcpy [spread]")
if {extra_size}:
    print("8\\tcopy_avx512bw\\t1.3\\t1.9\\t1.000 [1.00-1.01]\\t1.000 [1.00-1.00]\\t1.428 [1.28-1.43]")
print(f"256\\tcopy_medium_avx512\\t35.6\\t39.0\\t{{ratio:.3f}} [0.50-1.10]\\t1.200 [1.20-1.34]\\t1.093 [1.09-1.20]")
print()
print("distribution\\tpool\\tmemcpy ticks/call\\ttuned ticks/call\\ttuned/untuned [spread]\\tfast_copy/memcpy [spread]")
print("logging\\tL1\\t19.49\\t7.18\\t1.025 [0.97-1.07]\\t2.663 [2.65-2.69]")
"""


def fake_program(directory: Path, name: str, ratios: list[float], extra_size: bool = False) -> str:
    path = directory / name
    path.write_text(FAKE_PROGRAM.format(python=sys.executable, ratios=ratios, count=len(ratios),
                                        extra_size=extra_size))
    path.chmod(0o755)
    return str(path)


def run_script(*arguments: str) -> tuple[int, str]:
    out = io.StringIO()
    try:
        with redirect_stdout(out):
            status = routing_over_processes.main(list(arguments))
    except SystemExit as stop:
        status = stop.code if isinstance(stop.code, int) else 1
    return status, out.getvalue()


def rows(output: str) -> dict[str, list[str]]:
    return {line.split("\t")[0]: line.split("\t")[1:] for line in output.splitlines()
            if line.split("\t")[0].isdigit()}


class FakeProgramTest(unittest.TestCase):
    def setUp(self):
        self.directory = tempfile.TemporaryDirectory()
        self.path = Path(self.directory.name)

    def tearDown(self):
        self.directory.cleanup()

    def test_the_median_over_processes_and_the_lowest_and_highest_process(self):
        program = fake_program(self.path, "one", [0.6, 1.0, 0.9], extra_size=True)
        status, output = run_script("--processes", "3", program, "11", "4K")
        self.assertEqual(status, 0)
        table = rows(output)
        self.assertEqual(sorted(table), ["256", "8"])  # the mixes' rows are not sizes
        # The route as printed, the rates' medians, then each ratio's median over the processes and the
        # lowest and highest process.
        self.assertEqual(table["256"], ["copy_medium_avx512", "35.60", "39.00", "0.900 [0.60-1.00]",
                                        "1.200 [1.20-1.20]", "1.093 [1.09-1.09]"])
        self.assertEqual(table["8"][0], "copy_avx512bw")

    def test_two_builds_alternate_and_only_the_sizes_both_measured_are_compared(self):
        build = fake_program(self.path, "build", [0.9], extra_size=True)
        other = fake_program(self.path, "other", [0.6, 0.4])
        status, output = run_script("--processes", "4", "--against", other, build)
        self.assertEqual(status, 0)
        table = rows(output)
        self.assertEqual(list(table), ["256"])
        # The plain columns, then tuned/route: this build, the other (0.6 and 0.4 twice each, median
        # 0.5), and the medians' ratio; then the same three for each other ratio.
        self.assertEqual(table["256"][:6], ["copy_medium_avx512", "35.60", "39.00", "0.900 [0.90-0.90]",
                                            "0.500 [0.40-0.60]", "1.800"])
        self.assertEqual(table["256"][6:9], ["1.200 [1.20-1.20]", "1.200 [1.20-1.20]", "1.000"])
        self.assertEqual((self.path / "build.count").read_text(), "4")
        self.assertEqual((self.path / "other.count").read_text(), "4")
        # Process i of either build pinned to the same one processor, in turn over those allowed.
        allowed = sorted(os.sched_getaffinity(0))
        expected = [[allowed[i % len(allowed)]] for i in range(4)]
        for name in ("build", "other"):
            logged = [json.loads(line) for line in (self.path / f"{name}.processors").read_text().splitlines()]
            self.assertEqual(logged, expected, name)

    def test_a_failed_run_or_one_without_a_table_is_an_error(self):
        silent = self.path / "silent"
        silent.write_text(f"#!{sys.executable}\nprint('nothing here')\n")
        silent.chmod(0o755)
        for program in ("/bin/false", str(silent)):
            status, _ = run_script("--processes", "1", program)
            self.assertEqual(status, 1, program)

    def test_refuses_fewer_than_one_process(self):
        with redirect_stderr(io.StringIO()), self.assertRaises(SystemExit) as stop:
            routing_over_processes.main(["--processes", "0", "/bin/true"])
        self.assertEqual(stop.exception.code, 2)


@unittest.skipUnless(os.environ.get("TUNED_ROUTING_RATIOS") and os.environ.get("ROUTE_ENTRY_COST"),
                     "TUNED_ROUTING_RATIOS and ROUTE_ENTRY_COST name the programs")
class RealProgramTest(unittest.TestCase):
    def test_reads_route_entry_costs_table_whole(self):
        program = os.environ["ROUTE_ENTRY_COST"]
        status, output = run_script("--processes", "2", program, "1")
        self.assertEqual(status, 0, output)
        table = rows(output)
        self.assertEqual(list(table), ["129", "192", "256", "320", "384", "512", "640", "777", "1024", "2048",
                                       "4096"])
        for size, cells in table.items():
            self.assertEqual(len(cells), 6, (size, cells))  # the ticks' median, memcpy, the variant, three stubs
            self.assertRegex(cells[0], r"^\d+\.\d\d$")

    def test_reads_every_size_the_program_measured_from_its_own_loop_or_the_placed_ones(self):
        program = os.environ["TUNED_ROUTING_RATIOS"]
        expected = [str(size) for size in (1, 2, 4, 8, 16, 24, 32, 48, 64, 65, 96, 128, 129, 160, 192, 256)]
        for placements in ("0", "8"):
            with mock.patch.dict(os.environ, {"COPYLIB_MEDIUM_COPY": "192-24K"}):  # the program needs a plan
                status, output = run_script("--processes", "2", program, "1", "256", "1024", placements)
            self.assertEqual(status, 0, output)
            table = rows(output)
            self.assertEqual(list(table), expected, placements)
            for size, cells in table.items():
                self.assertTrue(cells[0].startswith("copy_"), (size, cells))
                self.assertEqual(len(cells), 6, (size, cells))  # route, two rates, three ratios

    def test_tuned_routing_ratios_refuses_more_placements_than_it_has(self):
        environment = {**os.environ, "COPYLIB_MEDIUM_COPY": "192-24K"}
        result = subprocess.run([os.environ["TUNED_ROUTING_RATIOS"], "1", "256", "0", "9"], capture_output=True,
                                text=True, env=environment)
        self.assertEqual(result.returncode, 1)
        self.assertIn("timing loop placements, 0 to 8", result.stdout)


if __name__ == "__main__":
    unittest.main()
