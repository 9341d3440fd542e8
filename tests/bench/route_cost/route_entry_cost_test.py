#!/usr/bin/env python3
"""route_entry_cost's table: every size, a ratio for memcpy, the variant
and each stub, and one for the tuned entry only when a plan is in force; the refusal of a bad
argument. No timing is judged. Skipped without AVX-512F, where the program
says so and exits with 1.

Environment: ROUTE_ENTRY_COST names the program."""

from __future__ import annotations

import os
import re
import subprocess
import unittest

SIZES = ["129", "192", "256", "320", "384", "512", "640", "777", "1024", "2048", "4096"]
STUBS = ["one jump", "a loaded test, a jump", "the short path's two tests"]
SCALE = "memcpy"  # then the variant, by its name
RATIO = re.compile(r"\d+\.\d{3} \[\d+\.\d\d-\d+\.\d\d\]")


def run(*arguments: str, plan: str | None = None) -> subprocess.CompletedProcess:
    environment = {key: value for key, value in os.environ.items() if not key.startswith("COPYLIB_")}
    if plan:
        environment["COPYLIB_MEDIUM_COPY"] = plan
    return subprocess.run([os.environ["ROUTE_ENTRY_COST"], *arguments], capture_output=True, text=True,
                          env=environment, timeout=120)


def table(output: str) -> tuple[list[str], dict[str, list[str]]]:
    lines = output.splitlines()
    header = next(line for line in lines if line.startswith("size\t")).split("\t")
    rows = {line.split("\t")[0]: line.split("\t")[1:] for line in lines if line.split("\t")[0].isdigit()}
    return header, rows


class RouteEntryCostTest(unittest.TestCase):
    def setUp(self):
        probe = run("1")
        if probe.returncode == 1 and "no 64-byte medium path" in probe.stdout:
            self.skipTest(probe.stdout.strip())

    def check_rows(self, rows: dict[str, list[str]], ratios: int):
        self.assertEqual(list(rows), SIZES)
        for size, cells in rows.items():
            self.assertRegex(cells[0], r"^\d+\.\d\d$", size)  # the direct call's ticks per call
            self.assertEqual(len(cells), 1 + ratios, size)
            for cell in cells[1:]:
                self.assertRegex(cell, RATIO, size)

    def test_without_a_plan_the_stubs_alone(self):
        result = run("1", "0")
        self.assertEqual(result.returncode, 0, result.stderr)
        header, rows = table(result.stdout)
        self.assertEqual(header[:3], ["size", "direct ticks/call", SCALE])
        self.assertRegex(header[3], r"^copy_")
        self.assertEqual(header[4:], STUBS)
        self.check_rows(rows, 2 + len(STUBS))

    def test_with_a_plan_the_tuned_entry_too(self):
        result = run("1", plan="192-24K")
        self.assertEqual(result.returncode, 0, result.stderr)
        header, rows = table(result.stdout)
        self.assertEqual(header[4:-1], STUBS)
        self.assertRegex(header[-1], r"^copy_tuned_avx512(f|bw)_variant_before_medium$")
        self.check_rows(rows, 2 + len(STUBS) + 1)

    def test_refuses_a_bad_argument(self):
        for arguments in (["0"], ["1", "4096"], ["1", "-1"]):
            result = run(*arguments)
            self.assertEqual(result.returncode, 2, arguments)
            self.assertIn("usage: route_entry_cost", result.stderr)


if __name__ == "__main__":
    unittest.main()
