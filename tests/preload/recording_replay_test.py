#!/usr/bin/env python3
"""Records programs' copy sizes under the preload library and replays each
recording in copy_suite with a short filtered run: the suite must accept the
file as it was written and run every routine on it. Two recordings: `sort -n`,
an unmodified system program, which calls memcpy through the linkage table
only a handful of times; and the recorder fixture, whose copies of 65536 bytes
fill the exact file to its last entry while its larger copies go to the
companion PATH.large. Small pools come from --cache_sizes, so no large pool is
allocated. No timing is judged.

Environment: COPY_SUITE, COPYLIB_PRELOAD and RECORD_FIXTURE name the programs;
an empty COPY_SUITE (the suite is not built) skips the test with status 77."""

from __future__ import annotations

import json
import os
import random
import re
import subprocess
import sys
import tempfile
import unittest
from pathlib import Path

SKIPPED = 77
# Pools of 16 KiB (L1) and 256 KiB (L2): the fixture's 64 KiB copies fit only
# half of the second.
CACHE_SIZES = "32K,512K,2M"
COUNTERS = ("ticks_per_call", "bytes_per_tick", "calls_per_second", "bytes_per_second")
ROUTINES = ("fast_copy", "memcpy")
CONTEXT = re.compile(r"sizes 0 to (\d+), mean ([0-9.]+) bytes")


def recording_environment(path: Path) -> dict[str, str]:
    environment = {k: v for k, v in os.environ.items() if k != "LD_PRELOAD" and not k.startswith("COPYLIB_")}
    environment.update(LC_ALL="C", LD_PRELOAD=os.environ["COPYLIB_PRELOAD"], COPYLIB_RECORD=str(path))
    return environment


def record(command: list[str], path: Path, **options) -> None:
    subprocess.run(command, env=recording_environment(path), check=True, stdout=subprocess.DEVNULL, **options)


def probabilities(path: Path) -> list[float]:
    line = path.read_text().strip()
    return [float(field) for field in line.split(",")] if line else []


def mean_size(numbers: list[float]) -> float:
    return sum(size * number for size, number in enumerate(numbers)) / sum(numbers)


def replay(path: Path, pool: str, out: Path) -> tuple[subprocess.CompletedProcess, dict]:
    routines = "|".join(ROUTINES)
    result = subprocess.run([os.environ["COPY_SUITE"], f"--distribution={path}", f"--cache_sizes={CACHE_SIZES}",
                             f"--benchmark_filter=^({routines})/distribution:{path.stem}/pool:{pool}$",
                             "--benchmark_min_time=0.001", f"--benchmark_out={out}",
                             "--benchmark_out_format=json"], capture_output=True, text=True, timeout=300)
    return result, (json.loads(out.read_text()) if out.exists() else {})


class RecordingReplayTest(unittest.TestCase):
    def setUp(self):
        folder = tempfile.TemporaryDirectory(prefix="copylib_replay_")
        self.addCleanup(folder.cleanup)
        self.folder = Path(folder.name)

    def check_replayed(self, recording: Path, pool: str) -> None:
        """The suite accepts the recording as written, states it in its
        context, and times each routine on it with a copy of the recorded
        sizes on average."""
        numbers = probabilities(recording)
        self.assertTrue(numbers and sum(numbers) > 0, f"{recording} recorded no copy up to 64 KiB")
        result, document = replay(recording, pool, self.folder / "replay.json")
        self.assertEqual(result.returncode, 0, result.stderr)
        context = CONTEXT.search(document["context"][f"distribution_{recording.stem}"])
        self.assertIsNotNone(context, document["context"])
        self.assertEqual(int(context.group(1)), len(numbers) - 1)
        self.assertAlmostEqual(float(context.group(2)), mean_size(numbers), delta=0.1)
        timed = {entry["name"]: entry for entry in document["benchmarks"]}
        self.assertEqual(set(timed), {f"{routine}/distribution:{recording.stem}/pool:{pool}" for routine in ROUTINES})
        for name, entry in timed.items():
            self.assertFalse(entry.get("error_occurred"), entry)
            for counter in COUNTERS:
                self.assertGreater(entry[counter], 0.0, f"{name} {counter}")
            # 65536 drawn calls: their mean size is within a few percent of the recording's.
            bytes_per_call = entry["bytes_per_tick"] * entry["ticks_per_call"]
            self.assertAlmostEqual(bytes_per_call, mean_size(numbers), delta=0.1 * mean_size(numbers) + 1, msg=name)

    def test_sort_recording_replays(self):
        generator = random.Random(4)
        numbers = self.folder / "numbers"
        numbers.write_text("".join(f"{generator.randint(-10**9, 10**9)}\n" for _ in range(20000)))
        recording = self.folder / "sort-%p.csv"
        record(["sort", "-n", str(numbers)], recording)
        written = list(self.folder.glob("sort-*.csv"))
        self.assertEqual(len(written), 1, written)
        self.check_replayed(written[0], "L1")

    def test_recording_with_copies_above_64_KiB_replays_its_exact_sizes(self):
        recording = self.folder / "fixture.csv"
        record([os.environ["RECORD_FIXTURE"], "threads"], recording)
        large = Path(f"{recording}.large").read_text().split()
        self.assertEqual(large, ["65537,40", "131072,40", "1048576,20"])
        self.assertEqual(len(probabilities(recording)), 65537)
        self.check_replayed(recording, "L2")


if __name__ == "__main__":
    if not os.environ.get("COPY_SUITE"):
        print("copy_suite is not built (benchmarks are off): nothing to replay in")
        sys.exit(SKIPPED)
    unittest.main()
