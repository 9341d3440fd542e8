#!/usr/bin/env python3
"""tools/results/sweep.py: its size and offset options, the runs it plans, the CSV it
writes from the programs' output and the chart it draws. FakeProgramsTest runs
it on stand-in programs with known output; RealProgramsTest (run with
SWEEP_BUILD_DIR set to a build folder) on the built programs."""

from __future__ import annotations

import argparse
import csv
import os
import re
import shutil
import subprocess
import sys
import tempfile
import unittest
from pathlib import Path

HERE = Path(__file__).resolve().parent
SWEEP = HERE.parent.parent / "tools" / "results" / "sweep.py"
sys.path.insert(0, str(SWEEP.parent))
import sweep  # noqa: E402

# A stand-in for one program: the two lines, its number and the offset as the
# best rate and the byte count as the mean, so that every CSV cell can be
# traced back. The REP MOVSB one also prints the unprivileged warnings, and
# the streaming one can be told to refuse like a processor without AVX.
FAKE_PROGRAM = """#!/bin/sh
if [ "{name}" = copy_bench_stream ]; then
    if [ -n "$FAKE_STREAM_REFUSES" ]; then echo "copy_bench_stream needs AVX"; exit 1; fi
    case "$2" in 0|32|64) ;; *) echo "copy_bench_stream needs an offset of 0, 32 or 64"; exit 1;; esac
fi
echo "ByteCount: $1, Offset=$2, Runs=7"
if [ "{name}" = copy_bench_movsb ]; then echo "SetPriorityClass failed"; echo "SetThreadPriority failed"; fi
printf 'Bytes/Cycle: {number}.%03d Min %d.000 Mean\\n' "$2" "$1"
"""
FAKE_INFO = """#!/bin/sh
echo "variant: copy_avx512bw"
echo "data_cache_size_1: 49152"
echo "data_cache_size_2: 1048576"
echo "data_cache_size_3: 33554432"
echo "data_cache_size_4: 0"
"""
PROGRAM_NUMBERS = {"copy_bench_dispatch": 1, "copy_bench_movsb": 2, "copy_bench_stream": 3, "copy_bench_memcpy": 4}


def write_executable(path: Path, text: str) -> None:
    path.parent.mkdir(parents=True, exist_ok=True)
    path.write_text(text)
    path.chmod(0o755)


def make_fake_build(folder: Path) -> None:
    for name, subfolder, _ in sweep.PROGRAMS:
        write_executable(folder / subfolder / name, FAKE_PROGRAM.format(name=name, number=PROGRAM_NUMBERS[name]))
    write_executable(folder / "tools" / "copylib_info", FAKE_INFO)


def run_sweep(build: Path, out: Path, *options: str, environment: dict[str, str] | None = None):
    return subprocess.run([sys.executable, str(SWEEP), "--build-dir", str(build), "--out", str(out), "--no-build",
                           *options], capture_output=True, text=True, env={**os.environ, **(environment or {})})


def read_rows(out: Path) -> list[dict[str, str]]:
    with (out / "sweep.csv").open(newline="") as file:
        return list(csv.DictReader(file))


class SizeOptionTest(unittest.TestCase):
    def test_a_range_takes_powers_of_two_and_odd_sizes_between(self):
        self.assertEqual(sweep.parse_sizes("1..16"), [1, 2, 3, 4, 7, 8, 13, 16])
        self.assertEqual(sweep.parse_sizes("5..20"), [5, 7, 8, 13, 16, 20])

    def test_a_list_takes_binary_suffixes(self):
        self.assertEqual(sweep.parse_sizes("1M,64,4k"), [64, 4096, 1048576])
        self.assertEqual(sweep.parse_sizes("1g"), [1073741824])

    def test_the_default_range_reaches_256_MiB(self):
        sizes = sweep.parse_sizes("1..256M")
        self.assertEqual((sizes[0], sizes[-1], len(sizes)), (1, 268435456, 56))
        between = [size for size in sizes if size & (size - 1)]
        self.assertTrue(all(size % 2 == 1 for size in between), between)

    def test_refuses_what_the_programs_would_refuse(self):
        for text in ("0", "3x", "2G", "16..4", "", " 64", "64 ", "4 k", "+64", "0x40", "4KiB", "1e3", "64,", "\u0664"):
            with self.assertRaises(argparse.ArgumentTypeError, msg=text):
                sweep.parse_sizes(text)
        for text in ("65", "-1", "a"):
            with self.assertRaises(argparse.ArgumentTypeError, msg=text):
                sweep.parse_offsets(text)


class FakeProgramsTest(unittest.TestCase):
    def setUp(self):
        self.folder = Path(tempfile.mkdtemp())
        self.addCleanup(shutil.rmtree, self.folder)
        self.build = self.folder / "build"
        self.out = self.folder / "out"
        make_fake_build(self.build)

    def test_writes_one_row_per_program_size_and_offset(self):
        result = run_sweep(self.build, self.out, "--sizes", "64,4k", "--offsets", "7,0", "--no-chart")
        self.assertEqual(result.returncode, 0, result.stderr)
        rows = [(row["program"], row["bytecount"], row["offset"], row["repeat"], row["runs"],
                 row["best_bytes_per_tick"], row["mean_bytes_per_tick"]) for row in read_rows(self.out)]
        expected = []
        for size in (64, 4096):
            for offset in (0, 7):
                for name, number in PROGRAM_NUMBERS.items():
                    if name == "copy_bench_stream" and offset == 7:
                        continue  # it moves 32-byte aligned blocks only
                    expected.append((name, str(size), str(offset), "1", "7", f"{number + offset / 1000}",
                                     f"{float(size)}"))
        self.assertEqual(rows, expected)
        self.assertNotIn("refused", result.stderr)

    def test_shows_its_progress_on_standard_error(self):
        result = run_sweep(self.build, self.out, "--sizes", "64,128", "--offsets", "0", "--repeat", "2",
                           "--no-chart")
        progress = [line for line in result.stderr.splitlines() if line.startswith("[")]
        self.assertEqual(len(progress), 16)
        self.assertEqual(progress[0], "[1/16] copy_bench_dispatch 64 offset 0")
        self.assertEqual(progress[-1], "[16/16] copy_bench_memcpy 128 offset 0")
        self.assertEqual(result.stdout, "")
        self.assertEqual([row["repeat"] for row in read_rows(self.out)[:8]], ["1"] * 4 + ["2"] * 4)

    def test_goes_on_without_a_program_that_refuses(self):
        result = run_sweep(self.build, self.out, "--sizes", "64", "--offsets", "0", "--no-chart",
                           environment={"FAKE_STREAM_REFUSES": "1"})
        self.assertEqual(result.returncode, 0, result.stderr)
        self.assertIn("copy_bench_stream refused: copy_bench_stream needs AVX", result.stderr)
        self.assertEqual([row["program"] for row in read_rows(self.out)],
                         ["copy_bench_dispatch", "copy_bench_movsb", "copy_bench_memcpy"])

    def test_the_chart_script_has_a_line_per_program_and_the_known_caches(self):
        measurements = [sweep.Measurement(name, size, 0, 1, 7, float(number * size), 0.0)
                        for name, number in PROGRAM_NUMBERS.items() for size in (64, 4096)]
        points = sweep.chart_points(measurements, 0, "best")
        self.assertEqual(points["copy_bench_movsb"], [(64, 128.0), (4096, 8192.0)])
        script = sweep.gnuplot_script(points, {1: 49152, 2: 1048576}, 0, "best", "svg")
        self.assertEqual(script.count("set arrow from"), 2)
        self.assertIn('set label "L1 48 KiB" at 49152,', script)
        self.assertIn('set label "L2 1 MiB" at 1048576,', script)
        self.assertIn("set logscale x 2", script)
        for number, (_, _, title) in enumerate(sweep.PROGRAMS, start=1):
            self.assertIn(f"linetype {number} pointsize 0.6 linewidth 2 title '{title}'", script)
        self.assertIn("$line1 << EOD\n64 128.0\n4096 8192.0\nEOD", script)
        title = next(line for line in script.splitlines() if line.startswith("set title"))
        self.assertNotIn("AMD", title)
        captioned = sweep.gnuplot_script(points, {}, 0, "best", "svg", 'AMD "EPYC", 2027-01-03')
        title = next(line for line in captioned.splitlines() if line.startswith("set title"))
        self.assertTrue(title.endswith("\\nAMD 'EPYC', 2027-01-03\""), title)

    def test_a_program_keeps_its_line_type_when_another_is_missing(self):
        points = {"copy_bench_dispatch": [(64, 1.0)], "copy_bench_memcpy": [(64, 2.0)]}
        script = sweep.gnuplot_script(points, {}, 7, "best", "svg")
        self.assertIn("$line1 using 1:2 with linespoints linetype 4 ", script)

    def test_the_chart_shows_the_median_of_the_repeats(self):
        measurements = [sweep.Measurement("copy_bench_memcpy", 64, 0, repeat, 7, best, best / 2)
                        for repeat, best in enumerate((5.0, 1.0, 3.0), start=1)]
        self.assertEqual(sweep.chart_points(measurements, 0, "best"), {"copy_bench_memcpy": [(64, 3.0)]})
        self.assertEqual(sweep.chart_points(measurements, 0, "mean"), {"copy_bench_memcpy": [(64, 1.5)]})
        self.assertEqual(sweep.chart_points(measurements, 7, "best"), {})

    @unittest.skipUnless(shutil.which("gnuplot"), "gnuplot is not installed (tools/install_dependencies.sh plot)")
    def test_draws_one_chart_per_offset(self):
        result = run_sweep(self.build, self.out, "--sizes", "64,4k,1M", "--offsets", "0,32")
        self.assertEqual(result.returncode, 0, result.stderr)
        for offset in (0, 32):
            chart = (self.out / f"sweep-offset-{offset}.svg").read_text()
            self.assertTrue(chart.startswith("<?xml") and "<svg" in chart, chart[:200])
            texts = re.findall(r"<text>([^<]*)</text>", chart)
            self.assertIn(f"Bytes per time-stamp tick (fastest copy), offset {offset}", texts)
            for text in ("L1 48 KiB", "L2 1 MiB", "L3 32 MiB", "system memcpy (copy_bench_memcpy)"):
                self.assertIn(text, texts)
            self.assertFalse([text for text in texts if text.startswith("L4")])

    @unittest.skipUnless(shutil.which("gnuplot"), "gnuplot is not installed (tools/install_dependencies.sh plot)")
    def test_a_folder_name_is_only_ever_a_name(self):
        """Quotes, a gnuplot command and a shell command in --out: the charts
        land in that very folder, nothing runs, and no file is left beside
        them but the CSV, the scripts and the charts."""
        planted = self.folder / "PLANTED"
        for name in ("bob's charts", f"x'; system('touch {planted}'); print '", 'say "hi" $(touch PLANTED) `id`',
                     "back\\slash; set output '/tmp/elsewhere.svg'"):
            with self.subTest(name=name):
                out = self.folder / name
                result = run_sweep(self.build, out, "--sizes", "64,4k", "--offsets", "0")
                self.assertEqual(result.returncode, 0, result.stderr)
                self.assertNotIn("Traceback", result.stderr)
                self.assertTrue((out / "sweep-offset-0.svg").read_text().startswith("<?xml"))
                self.assertEqual(sorted(path.name for path in out.iterdir()),
                                 ["sweep-offset-0.gp", "sweep-offset-0.svg", "sweep.csv"])
                self.assertFalse(planted.exists())
                self.assertFalse(Path("PLANTED").exists())
                self.assertNotIn(name, (out / "sweep-offset-0.gp").read_text())

    def test_a_caption_is_only_ever_text(self):
        """The caption does enter the script: whatever it holds, it stays
        inside the title's one string, with nothing gnuplot would run or
        escape."""
        for caption in ('x"; system("touch PLANTED"); print "', "`touch PLANTED`", "trailing backslash\\",
                        "two\nlines\"\nsystem('touch PLANTED')", "tab\tand \x1b escape"):
            with self.subTest(caption=caption):
                script = sweep.gnuplot_script({sweep.PROGRAMS[0][0]: [(64, 10.0)]}, {}, 0, "best", "svg", caption)
                title = [line for line in script.splitlines() if line.startswith("set title")]
                self.assertEqual(len(title), 1, script)
                self.assertEqual(title[0].count('"'), 2, title[0])
                self.assertTrue(title[0].endswith('"'), title[0])
                self.assertNotIn("`", title[0])
                self.assertNotIn("\\\"", title[0])
                self.assertFalse(any(line.startswith("system") for line in script.splitlines()), script)

    def test_a_link_at_the_csv_is_replaced_not_followed(self):
        """In an output folder others may write, as a shared one would be."""
        self.out.mkdir()
        self.out.chmod(0o1777)
        victim = self.folder / "victim.txt"
        victim.write_text("not the sweep's\n")
        (self.out / "sweep.csv").symlink_to(victim)
        result = run_sweep(self.build, self.out, "--sizes", "64", "--offsets", "0", "--no-chart")
        self.assertEqual(result.returncode, 0, result.stderr)
        self.assertFalse((self.out / "sweep.csv").is_symlink())
        self.assertEqual(victim.read_text(), "not the sweep's\n")
        self.assertEqual(len(read_rows(self.out)), 4)


@unittest.skipUnless(os.environ.get("SWEEP_BUILD_DIR"), "SWEEP_BUILD_DIR names no build folder")
class RealProgramsTest(unittest.TestCase):
    def test_measures_every_program_on_a_tiny_range(self):
        with tempfile.TemporaryDirectory() as folder:
            out = Path(folder)
            result = run_sweep(Path(os.environ["SWEEP_BUILD_DIR"]), out, "--sizes", "64,100", "--offsets", "0,32",
                               "--no-chart")
            self.assertEqual(result.returncode, 0, result.stderr)
            rows = read_rows(out)
        self.assertEqual(sorted((row["program"], row["bytecount"], row["offset"]) for row in rows),
                         sorted((name, size, offset) for name in PROGRAM_NUMBERS
                                for size in ("64", "100") for offset in ("0", "32")))
        for row in rows:
            self.assertEqual(row["runs"], "1000000")
            self.assertGreater(float(row["best_bytes_per_tick"]), 0.0, row)


if __name__ == "__main__":
    unittest.main()
