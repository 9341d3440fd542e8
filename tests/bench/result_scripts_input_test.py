#!/usr/bin/env python3
"""The result scripts (compare.py, figures.py, plot.py, small_copy_ratios.py)
on input no run makes: what is not a regular file, more than the bound, JSON
of the wrong shape. Each is refused with one clear message naming the file
and a non-zero status, never a traceback, never a wait. Also their output
that cannot be written, failed benchmarks and NaN rates, which fail and are
said, and write_file_whole's whole-or-nothing files."""

from __future__ import annotations

import json
import math
import os
import stat
import subprocess
import sys
import tempfile
import unittest
from pathlib import Path

RESULTS = Path(__file__).resolve().parents[2] / "tools" / "results"
sys.path.insert(0, str(RESULTS))
import result_files  # noqa: E402

# The scripts, their arguments around the file, and the status they refuse with.
SCRIPTS = [
    ("compare.py", lambda path, good: [good, path], 1),
    ("compare.py", lambda path, good: [path, good], 1),
    ("figures.py", lambda path, good: [path], 1),
    ("figures.py", lambda path, good: [good, "--baseline", path], 1),
    ("plot.py", lambda path, good: [path, "-o", str(Path(good).parent / "charts")], 2),
    ("small_copy_ratios.py", lambda path, good: [path], 1),
]


def entry(name: str, **members) -> dict:
    return {"name": name, "run_name": name, "run_type": "iteration", "bytes_per_tick": 10.0, **members}


GOOD = {"context": {}, "benchmarks": [entry("fast_copy/size:64/dst:0/src:0"), entry("memcpy/size:64/dst:0/src:0")]}


def run_script(script: str, *arguments: str, stdout=subprocess.PIPE, timeout: int = 60):
    return subprocess.run([sys.executable, str(RESULTS / script), *arguments], stdout=stdout,
                          stderr=subprocess.PIPE, text=True, timeout=timeout)


class BadInputTest(unittest.TestCase):
    def setUp(self):
        self.folder = Path(tempfile.mkdtemp())
        self.addCleanup(lambda: subprocess.run(["rm", "-rf", str(self.folder)]))
        self.good = self.folder / "good.json"
        self.good.write_text(json.dumps(GOOD))

    def written(self, name: str, text: str) -> str:
        path = self.folder / name
        path.write_text(text)
        return str(path)

    def written_bytes(self, name: str, data: bytes) -> str:
        path = self.folder / name
        path.write_bytes(data)
        return str(path)

    def cases(self) -> list[tuple[str, str]]:
        """(path, what the message says) for every kind of bad input."""
        fifo = self.folder / "fifo.json"
        os.mkfifo(fifo)
        huge = self.folder / "huge.json"
        with huge.open("wb") as file:  # sparse: costs nothing
            file.truncate(result_files.MOST_RESULT_BYTES + 1)
        shaped = lambda name, document: (self.written(name, json.dumps(document)), "not copy_suite JSON output")
        return [
            ("/dev/zero", "/dev/zero: is a character device, not a results file"),
            (str(self.folder), "is a directory, not a results file"),
            (str(fifo), "fifo.json: not JSON"),  # no writer: read as empty, no wait
            (str(huge), f"larger than the {result_files.MOST_RESULT_BYTES} bytes"),
            (str(self.folder / "missing.json"), "cannot be opened: No such file or directory"),
            (self.written("text.json", "not json"), "not JSON: Expecting value at line 1, column 1"),
            (self.written("deep.json", "[" * 100000), "not JSON"),
            (self.written_bytes("latin.json", b'"\xe9"'), "latin.json: not UTF-8 text"),
            shaped("list.json", []),
            shaped("string.json", "benchmarks"),
            shaped("nameless.json", {"benchmarks": [{}]}),
            shaped("entry-list.json", {"benchmarks": [[]]}),
            shaped("not-a-list.json", {"benchmarks": {"name": "x"}}),
            shaped("context.json", {"context": [], "benchmarks": []}),
            shaped("text-counter.json", {"benchmarks": [entry("fast_copy/size:64/dst:0/src:0", bytes_per_tick="10")]}),
            shaped("bool-counter.json", {"benchmarks": [entry("fast_copy/size:64/dst:0/src:0", bytes_per_tick=True)]}),
            shaped("number-name.json", {"benchmarks": [{"name": 7}]}),
            shaped("error-flag.json", {"benchmarks": [entry("memcpy/size:64/dst:0/src:0", error_occurred="yes")]}),
        ]

    def test_every_script_refuses_bad_input_with_a_message(self):
        for path, message in self.cases():
            for script, arguments, status in SCRIPTS:
                if script == "plot.py" and Path(path).name in ("list.json", "string.json"):
                    continue  # no plot input either, said otherwise (the test below)
                with self.subTest(script=script, path=Path(path).name, arguments=arguments(path, "GOOD")):
                    result = run_script(script, *arguments(path, str(self.good)))
                    self.assertEqual(result.returncode, status, result.stderr)
                    self.assertNotIn("Traceback", result.stderr)
                    self.assertIn(message, result.stderr)
                    self.assertEqual(len(result.stderr.strip().splitlines()), 1, result.stderr)

    def test_figures_names_the_file_of_a_result_name_it_cannot_read(self):
        path = self.written("odd-name.json", json.dumps({"benchmarks": [entry("fast_copy/size:abc/dst:0/src:0")]}))
        result = run_script("figures.py", path)
        self.assertEqual(result.returncode, 1, result.stderr)
        self.assertIn(f"{path}: copy_suite results of an unexpected shape", result.stderr)
        self.assertNotIn("Traceback", result.stderr)

    def test_plot_says_a_list_or_a_string_holds_nothing_to_draw(self):
        for document in ([], "benchmarks", 7):
            path = self.written("other.json", json.dumps(document))
            result = run_script("plot.py", path, "-o", str(self.folder / "charts"))
            self.assertEqual(result.returncode, 1, result.stderr)
            self.assertIn("holds no family to draw", result.stderr)
            self.assertNotIn("Traceback", result.stderr)


class FailedAndNanTest(unittest.TestCase):
    """A failed benchmark or a NaN rate is never a pass."""

    def setUp(self):
        self.folder = Path(tempfile.mkdtemp())
        self.addCleanup(lambda: subprocess.run(["rm", "-rf", str(self.folder)]))

    def write(self, name: str, entries: list[dict]) -> str:
        path = self.folder / name
        path.write_text(json.dumps({"context": {}, "benchmarks": entries}))
        return str(path)

    def test_figures_calls_a_nan_ratio_or_a_failure_a_miss(self):
        cases = [
            # (fast_copy's entry at 4 KiB, the verdict)
            (entry("fast_copy/size:4096/dst:0/src:0", bytes_per_tick=math.nan), "MISS: no ratio to memcpy (NaN)"),
            ({"name": "fast_copy/size:4096/dst:0/src:0", "run_name": "fast_copy/size:4096/dst:0/src:0",
              "run_type": "iteration", "error_occurred": True, "error_message": "copy mismatch"},
             "MISS: fast_copy failed"),
            (entry("fast_copy/size:4096/dst:0/src:0", bytes_per_tick=12.0), "ok"),
        ]
        for fast, verdict in cases:
            with self.subTest(verdict=verdict):
                path = self.write("run.json", [fast, entry("memcpy/size:4096/dst:0/src:0")])
                result = run_script("figures.py", path)
                self.assertEqual(result.returncode, 0, result.stderr)
                row = [line for line in result.stdout.splitlines() if line.startswith("| 4 KiB")][0]
                self.assertTrue(row.endswith(f"| {verdict} |"), row)
                self.assertIn("targets missed at " + ("0" if verdict == "ok" else "1") + " of 1 sizes", result.stdout)
                if "failed" in verdict:
                    self.assertIn("figures.py: 1 benchmark failed and gave no figures", result.stderr)
                    self.assertIn("fast_copy/size:4096/dst:0/src:0: copy mismatch", result.stderr)

    def test_fail_on_slower_fails_on_a_failure_or_a_nan_in_either_run(self):
        name = "fast_copy/size:4096/dst:0/src:0"
        same = [entry(name, bytes_per_tick=10.0, repetition_index=i) for i in range(5)]
        failed = [{"name": name, "run_name": name, "run_type": "iteration", "error_occurred": True,
                   "error_message": "copy mismatch"}]
        other = [entry("memcpy/size:4096/dst:0/src:0", bytes_per_tick=10.0, repetition_index=i) for i in range(5)]
        nan = [entry(name, bytes_per_tick=math.nan, repetition_index=i) for i in range(5)]
        cases = [
            # (A's entries, B's entries, exit status with --fail-on-slower, what the report says)
            (same + other, same + other, 0, "the same at 2 of 2 benchmarks"),
            (same + other, failed + other, 3, f"FAILED in B: 1 benchmark ({name}: copy mismatch)"),
            (same + other, nan + other, 3, "no ratio (NaN)"),
            (nan + other, same + other, 3, "no ratio (NaN)"),
        ]
        for a, b, status, said in cases:
            with self.subTest(said=said, status=status):
                result = run_script("compare.py", self.write("a.json", a), self.write("b.json", b), "--fail-on-slower")
                self.assertEqual(result.returncode, status, result.stderr)
                self.assertIn(said, result.stdout)


class OutputTest(unittest.TestCase):
    def test_a_failed_write_of_standard_output_fails_each_script(self):
        with tempfile.TemporaryDirectory() as folder:
            good = Path(folder) / "good.json"
            good.write_text(json.dumps(GOOD))
            for script, arguments in (("figures.py", [str(good)]), ("compare.py", [str(good), str(good)]),
                                      ("plot.py", [str(good), "-o", str(Path(folder) / "charts")])):
                with self.subTest(script=script), open("/dev/full", "w") as full:
                    result = run_script(script, *arguments, stdout=full)
                    self.assertEqual(result.returncode, 1, result.stderr)
                    self.assertEqual(result.stderr,
                                     f"{script}: cannot write to standard output: No space left on device\n")

    def test_a_file_is_written_whole_in_place_of_what_stood_there(self):
        """In a folder others may write (as /tmp) a link is replaced, never
        followed; in one only its owner writes it is the user's own and is
        followed; a FIFO is written in place."""
        with tempfile.TemporaryDirectory() as top:
            top = Path(top)
            shared, own = top / "shared", top / "own"
            shared.mkdir()
            own.mkdir()
            shared.chmod(0o1777)
            own.chmod(0o755)
            victim = top / "victim.txt"
            cases = [(shared, "nothing", False), (shared, "file", False), (shared, "link", False),
                     (shared, "dangling link", False), (own, "nothing", False), (own, "file", False),
                     (own, "link", True)]
            for folder, before, followed in cases:
                with self.subTest(folder=folder.name, before=before):
                    victim.write_text("not ours\n")
                    target = folder / "chart.svg"
                    target.unlink(missing_ok=True)
                    if before == "file":
                        target.write_text("old chart")
                    elif before == "link":
                        target.symlink_to(victim)
                    elif before == "dangling link":
                        target.symlink_to(top / "planted")
                    result_files.write_file_whole(target, "<svg/>")
                    self.assertEqual(target.is_symlink(), followed)
                    self.assertEqual(target.read_text(), "<svg/>")
                    self.assertEqual(victim.read_text(), "<svg/>" if followed else "not ours\n")
                    self.assertFalse((top / "planted").exists())
                    self.assertEqual([path.name for path in folder.iterdir()], ["chart.svg"])
            with self.assertRaises(IsADirectoryError):
                result_files.write_file_whole(shared, "x")
            fifo = shared / "fifo"
            os.mkfifo(fifo)
            with self.assertRaises(OSError):  # nobody reads it: refused, not waited on
                result_files.write_file_whole(fifo, "x")
            self.assertTrue(stat.S_ISFIFO(os.lstat(fifo).st_mode))

if __name__ == "__main__":
    unittest.main()
