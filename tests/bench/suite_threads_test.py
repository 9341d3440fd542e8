#!/usr/bin/env python3
"""Runs copy_suite's thread family at its smallest size with a tiny minimum
time, and the suite with --huge_pages, and checks the JSON output: a result
for every routine and thread count with the aggregate and slowest-thread
counters and a clean copy, the pinning context, and a huge_pages context entry
that matches what the kernel offers. No timing is judged.

Environment: COPY_SUITE and COPYLIB_INFO name the programs."""

from __future__ import annotations

import ctypes
import json
import os
import subprocess
import tempfile
import unittest
from pathlib import Path

SIZE = 1 << 20
ROUTINES = ("fast_copy", "fast_copy_nontemporal", "memcpy", "copy_movsb", "load_store_loop_64")
AVX_LEVEL = 11  # copy_stream_avx runs from this instruction-set level
PR_SET_THP_DISABLE = 41
ENABLED = Path("/sys/kernel/mm/transparent_hugepage/enabled")
HUGE_PAGE_REFUSED = "huge pages asked for but not granted"


def thread_counts(processors: int) -> list[int]:
    counts, count = [], 1
    while count < processors:
        counts.append(count)
        count *= 2
    return counts + [processors]


def huge_page_mode() -> str:
    text = ENABLED.read_text() if ENABLED.exists() else ""
    return text.split("[", 1)[1].split("]", 1)[0] if "[" in text else ""


def disable_huge_pages() -> None:
    """Run in the child before exec: the kernel refuses it huge pages, as a
    machine with them off would, without touching the machine's setting."""
    libc = ctypes.CDLL(None, use_errno=True)
    if libc.prctl(PR_SET_THP_DISABLE, 1, 0, 0, 0) != 0:
        raise OSError(ctypes.get_errno(), "prctl(PR_SET_THP_DISABLE)")


def run_suite(*options: str, preexec_fn=None) -> tuple[subprocess.CompletedProcess, dict]:
    with tempfile.TemporaryDirectory() as folder:
        out = Path(folder) / "suite.json"
        result = subprocess.run([os.environ["COPY_SUITE"], *options, "--benchmark_min_time=0.001",
                                 f"--benchmark_out={out}", "--benchmark_out_format=json"],
                                capture_output=True, text=True, timeout=300, preexec_fn=preexec_fn)
        return result, json.loads(out.read_text()) if out.exists() else {}


def instruction_set_level() -> int:
    output = subprocess.run([os.environ["COPYLIB_INFO"]], capture_output=True, text=True, check=True).stdout
    return int(dict(line.split(": ", 1) for line in output.splitlines())["instruction_set_level"])


class ThreadFamilyTest(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.result, cls.document = run_suite(f"--benchmark_filter=/size:{SIZE}/threads:")
        cls.benchmarks = cls.document.get("benchmarks", [])
        cls.context = cls.document.get("context", {})
        cls.processors = sorted(os.sched_getaffinity(0))

    def test_exits_cleanly(self):
        self.assertEqual(self.result.returncode, 0, self.result.stderr)

    def test_times_every_routine_at_every_thread_count(self):
        routines = ROUTINES + (("copy_stream_avx",) if instruction_set_level() >= AVX_LEVEL else ())
        expected = {f"{routine}/size:{SIZE}/threads:{threads}"
                    for routine in routines for threads in thread_counts(len(self.processors))}
        names = [entry["name"] for entry in self.benchmarks]
        self.assertEqual(len(names), len(set(names)))
        self.assertEqual(set(names), expected)

    def test_every_result_has_the_aggregate_and_slowest_thread_counters_and_a_correct_copy(self):
        self.assertTrue(self.benchmarks)
        for entry in self.benchmarks:
            name = entry["name"]
            self.assertFalse(entry.get("error_occurred"), entry)
            self.assertGreater(entry["iterations"], 0, name)
            for counter in ("bytes_per_tick", "bytes_per_second", "slowest_thread_bytes_per_tick"):
                self.assertGreater(entry[counter], 0.0, f"{name} {counter}")
            # The aggregate sums the threads' rates, the slowest is one of them.
            threads = int(name.rsplit("threads:", 1)[1])
            self.assertLessEqual(entry["slowest_thread_bytes_per_tick"] * threads, entry["bytes_per_tick"] * 1.000001,
                                 name)

    def test_labels_say_when_non_temporal_stores_are_forced(self):
        labels = {entry["name"].split("/")[0]: entry.get("label", "") for entry in self.benchmarks}
        self.assertIn("non-temporal stores forced", labels["fast_copy_nontemporal"])
        self.assertNotIn("non-temporal", labels["fast_copy"])
        self.assertNotIn("not pinned", " ".join(labels.values()))

    def test_the_context_names_the_processors_and_says_the_threads_are_pinned(self):
        self.assertEqual(self.context["threads_processors"], ",".join(map(str, self.processors)))
        self.assertIn("pinned to its own processor", self.context["threads_pinning"])


class HugePagesTest(unittest.TestCase):
    """One small benchmark of the single-thread family and one of the thread
    family, with and without the option."""

    FILTER = f"--benchmark_filter=^memcpy/(size:4096/dst:0/src:0|size:{SIZE}/threads:1)$"

    def check_results(self, result, document):
        self.assertEqual(result.returncode, 0, result.stderr)
        benchmarks = document.get("benchmarks", [])
        self.assertEqual(len(benchmarks), 2, [entry["name"] for entry in benchmarks])
        for entry in benchmarks:
            self.assertFalse(entry.get("error_occurred"), entry)
            self.assertGreater(entry["bytes_per_tick"], 0.0)

    def test_off_by_default_and_said_so(self):
        for options in ((), ("--huge_pages=false",)):
            result, document = run_suite(self.FILTER, *options)
            self.check_results(result, document)
            self.assertTrue(document["context"]["huge_pages"].startswith("not asked"), options)
            self.assertNotIn(HUGE_PAGE_REFUSED, result.stderr)

    def test_asked_the_entry_says_what_the_kernel_granted(self):
        result, document = run_suite(self.FILTER, "--huge_pages")
        self.check_results(result, document)
        entry = document["context"]["huge_pages"]
        if huge_page_mode() in ("always", "madvise"):
            self.assertTrue(entry.startswith("asked; granted: "), entry)
            granted_kib, probe_kib = (int(word) for word in entry.split(": ", 1)[1].split(" kB")[0].split(" of "))
            self.assertGreater(granted_kib, 0)
            self.assertLessEqual(granted_kib, probe_kib)
            self.assertIn(f"enabled: {huge_page_mode()}", entry)
            self.assertNotIn(HUGE_PAGE_REFUSED, result.stderr)
        else:
            self.assertTrue(entry.startswith("asked; refused: "), entry)
            self.assertIn(HUGE_PAGE_REFUSED, result.stderr)

    def test_a_refused_request_is_reported_and_the_run_goes_on(self):
        result, document = run_suite(self.FILTER, "--huge_pages", preexec_fn=disable_huge_pages)
        self.check_results(result, document)
        entry = document["context"]["huge_pages"]
        self.assertTrue(entry.startswith("asked; refused: "), entry)
        self.assertIn(HUGE_PAGE_REFUSED, result.stderr)
        if huge_page_mode() in ("always", "madvise"):
            self.assertIn("disabled for this process", entry)


if __name__ == "__main__":
    unittest.main()
