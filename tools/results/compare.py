#!/usr/bin/env python3
"""Two copy_suite runs side by side: two machines, two builds, a run with a
tuning plan and one without. Per benchmark both runs' median bytes per tick,
B's median over A's (above 1: B is faster), the two-sided p-value of the
Mann-Whitney U test over the two runs' repetitions, and a verdict at the
significance level: faster, slower or same (B against A).

    build/bench/copy_suite --benchmark_filter=... --benchmark_repetitions=10 \\
        --benchmark_out=out/a.json --benchmark_out_format=json
    (change the build, the machine or the environment, run again into out/b.json)
    tools/results/compare.py out/a.json out/b.json

The U test needs the repetitions themselves: run without
--benchmark_report_aggregates_only (a benchmark with its median alone gets a
ratio but no p-value). With 5 repetitions per run the smallest p-value is
0.008; with 3, 0.1, too large to call anything at the 0.05 level. Every
benchmark that has the counter is compared, whatever its family.

A warning comes first when either run's canary says the machine was not
steady during it, by the suite's own rule on its context entry
`canary_moves` (the middle of the readings and the processor share; runs
that predate it: `canary` moved by more than 5%): a difference between the
runs may then be the machine's, not the routines'.

Exit status: 0 when the comparison was printed; 1 when a file cannot be
read (not a regular file or a pipe, larger than 256 MiB, not copy_suite
JSON), or the runs have no benchmark in common; 2 on a usage error; 3 with
--fail-on-slower when B is slower at some benchmark, either run has a NaN
rate at one, or B failed at one (the harness's error; listed as
FAILED after the table).
"""

from __future__ import annotations

import argparse
import re
import statistics
import sys
from dataclasses import dataclass, field
from pathlib import Path

from mann_whitney import mann_whitney, smallest_p_value
from result_files import ResultFileError, failed_benchmarks, is_nan, read_suite_document, run_main
from suite_results import format_number, ratio

CANARY_WARNING_SPREAD = 0.05  # runs without canary_moves: the suite's former threshold on the extremes
# The suite's own limits (measure/canary/canary_warning.h): above (or, for the
# share, below) any of them the suite warned.
CANARY_LIMITS = {"cache": 0.12, "memory": 0.25, "processor share": 0.90}
TIME_KEYS = ("real_time", "cpu_time", "ticks_per_call")
SLOWER_STATUS = 3


@dataclass
class Run:
    path: Path
    context: dict
    repetitions: dict[str, list[float]] = field(default_factory=dict)
    medians: dict[str, float] = field(default_factory=dict)  # from the median aggregates
    failed: dict[str, str] = field(default_factory=dict)  # the harness's message, by name


def read_run(path: Path, counter: str) -> Run:
    document = read_suite_document(path)
    run = Run(path, document.get("context", {}))
    run.failed = dict(failed_benchmarks(document))
    for entry in document.get("benchmarks", []):
        if entry.get("error_occurred") or counter not in entry:
            continue
        name = entry.get("run_name", entry["name"])
        if entry.get("run_type") == "aggregate":
            if entry.get("aggregate_name") == "median":
                run.medians[name] = float(entry[counter])
        else:
            run.repetitions.setdefault(name, []).append(float(entry[counter]))
    return run


def names_of(run: Run) -> list[str]:
    """In the run's own order."""
    return list(dict.fromkeys(list(run.repetitions) + list(run.medians)))


def median_of(run: Run, name: str) -> float:
    values = run.repetitions.get(name)
    return statistics.median(values) if values else run.medians[name]


def canary_spreads(context: dict) -> dict[str, float] | None:
    """{'cache': 0.014, 'memory': 0.031} from 'cache 1.4%, memory 3.1% over 12
    samples'; None when the run recorded none."""
    text = context.get("canary")
    if not isinstance(text, str):
        return None
    spreads = {kind: float(percent) / 100 for kind, percent in re.findall(r"(cache|memory) ([0-9.]+)%", text)}
    return spreads or None


@dataclass
class Comparison:
    name: str
    median_a: float
    median_b: float
    p_value: float | None  # None without repetitions in either run
    verdict: str

    def cells(self) -> list[str]:
        return [self.name, format_number(self.median_a, 2), format_number(self.median_b, 2),
                format_number(ratio(self.median_b, self.median_a), 3),
                "-" if self.p_value is None else f"{self.p_value:.3f}", self.verdict]


NO_RATIO = "no ratio (NaN)"


def verdict(median_a: float, median_b: float, p_value: float | None, level: float) -> str:
    # A NaN rate is a broken measurement, never "the same".
    if is_nan(median_a) or is_nan(median_b):
        return NO_RATIO
    if p_value is None:
        return "-"
    if p_value >= level or median_a == median_b:
        return "same"
    return "faster" if median_b > median_a else "slower"


def compare_one(a: Run, b: Run, name: str, level: float) -> Comparison:
    median_a, median_b = median_of(a, name), median_of(b, name)
    values_a, values_b = a.repetitions.get(name), b.repetitions.get(name)
    p_value = mann_whitney(values_b, values_a).p_value if values_a and values_b else None
    return Comparison(name, median_a, median_b, p_value, verdict(median_a, median_b, p_value, level))


def run_line(label: str, run: Run) -> str:
    context = run.context
    facts = [f"{label}: {run.path}"]
    for key, title in (("host_name", "host"), ("date", "date"), ("copylib_fast_copy_variant", "fast_copy binds"),
                       ("copylib_nontemporal_threshold", "non-temporal threshold")):
        if key in context:
            facts.append(f"{title} {context[key]}")
    facts.append("canary " + context.get("canary", "not recorded"))
    return facts[0] + " (" + ", ".join(facts[1:]) + ")"


def canary_moves(context: dict) -> dict[str, float] | None:
    """{'cache': 0.021, 'memory': 0.03, 'processor share': 0.99} from the
    suite's 'cache 2.1%, memory 3.0%, processor share 99.0% (...)'."""
    text = context.get("canary_moves")
    if not isinstance(text, str):
        return None
    moves = {kind: float(percent) / 100
             for kind, percent in re.findall(r"(cache|memory|processor share) ([0-9.]+)%", text)}
    return moves if len(moves) == len(CANARY_LIMITS) else None


def unsteady(moves: dict[str, float]) -> bool:
    return any(moves[kind] < limit if kind == "processor share" else moves[kind] > limit
               for kind, limit in CANARY_LIMITS.items())


def canary_warnings(runs: dict[str, Run]) -> list[str]:
    warnings = []
    for label, run in runs.items():
        spreads = canary_spreads(run.context)
        moves = canary_moves(run.context)
        if moves is not None:
            if unsteady(moves):
                warnings.append(f"warning: the machine was not steady during run {label} (canary: "
                                f"{run.context['canary_moves']}): a difference may be the machine's, not the "
                                "routines'; compare with care, or run again on a quieter machine")
        elif spreads is None:
            warnings.append(f"note: run {label} recorded no canary: whether the machine kept its speed is unknown")
        elif max(spreads.values()) > CANARY_WARNING_SPREAD:
            warnings.append(f"warning: the machine's speed moved by more than {CANARY_WARNING_SPREAD:.0%} during run "
                            f"{label} (canary: {run.context['canary']}): a difference may be the machine's, not the "
                            "routines'; compare with care, or run again on a quieter machine")
    return warnings


def repetition_notes(comparisons: list[Comparison], a: Run, b: Run, level: float) -> list[str]:
    notes = []
    untested = [item.name for item in comparisons if item.p_value is None]
    if untested:
        notes.append(f"note: {benchmarks(len(untested))} without repetitions in one of the runs (aggregates only): "
                     "no p-value; run without --benchmark_report_aggregates_only")
    too_few = [item.name for item in comparisons if item.p_value is not None and
               smallest_p_value(len(a.repetitions[item.name]), len(b.repetitions[item.name])) >= level]
    if too_few:
        notes.append(f"note: {benchmarks(len(too_few))} with too few repetitions for any p-value below {level}: "
                     "only 'same' is possible; run --benchmark_repetitions=5 or more")
    return notes


def benchmarks(count: int) -> str:
    return f"{count} benchmark" + ("" if count == 1 else "s")


def only_in(label: str, other: str, names: list[str]) -> list[str]:
    if not names:
        return []
    shown = ", ".join(names[:5]) + (", ..." if len(names) > 5 else "")
    return [f"only in {label} (missing or failed in {other}): {benchmarks(len(names))} ({shown})"]


def report(a: Run, b: Run, pattern: re.Pattern, level: float, counter: str) -> tuple[str, list[Comparison]]:
    """The report on the benchmarks whose names match `pattern`, and their comparisons."""
    names_a = [name for name in names_of(a) if pattern.search(name)]
    names_b = [name for name in names_of(b) if pattern.search(name)]
    names = [name for name in names_a if name in names_b]
    comparisons = [compare_one(a, b, name, level) for name in names]
    lines = [run_line("A", a), run_line("B", b), ""]
    warnings = canary_warnings({"A": a, "B": b})
    lines += warnings + ([""] if warnings else [])
    lines += [f"Median {counter} of each run, B's over A's (above 1: B is faster), the two-sided p-value of the "
              f"Mann-Whitney U test over the repetitions, and the verdict for B at the {level} level.", ""]
    header = ["benchmark", "A", "B", "B/A", "p", "verdict"]
    lines += ["| " + " | ".join(header) + " |", "|" + "---|" * len(header)]
    lines += ["| " + " | ".join(item.cells()) + " |" for item in comparisons]
    counts = {kind: sum(item.verdict == kind for item in comparisons) for kind in ("faster", "slower", "same")}
    lines += ["", f"B is faster at {counts['faster']}, slower at {counts['slower']}, the same at {counts['same']} "
                  f"of {benchmarks(len(comparisons))}"]
    lines += repetition_notes(comparisons, a, b, level)
    lines += only_in("A", "B", [name for name in names_a if name not in names_b])
    lines += only_in("B", "A", [name for name in names_b if name not in names_a])
    for label, run in (("A", a), ("B", b)):
        lines += failed_in(label, run, pattern)
    return "\n".join(lines) + "\n", comparisons


def failed_in(label: str, run: Run, pattern: re.Pattern) -> list[str]:
    failed = [(name, message) for name, message in run.failed.items() if pattern.search(name)]
    if not failed:
        return []
    shown = "; ".join(f"{name}: {message}" for name, message in failed[:5]) + ("; ..." if len(failed) > 5 else "")
    return [f"FAILED in {label}: {benchmarks(len(failed))} ({shown})"]


def fails_the_check(b: Run, comparisons: list[Comparison], pattern: re.Pattern) -> bool:
    """--fail-on-slower: B slower somewhere, a rate that is NaN, or a
    benchmark B failed."""
    return (any(item.verdict in ("slower", NO_RATIO) for item in comparisons) or
            any(pattern.search(name) for name in b.failed))


def level_argument(text: str) -> float:
    level = float(text)
    if not 0 < level < 1:
        raise argparse.ArgumentTypeError(f"{text}: a significance level lies between 0 and 1")
    return level


def main(argv: list[str]) -> int:
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("a", type=Path, help="the first run, copy_suite --benchmark_out_format=json")
    parser.add_argument("b", type=Path, help="the second run, judged against the first")
    parser.add_argument("--alpha", type=level_argument, default=0.05,
                        help="significance level of the U test (default 0.05): B is faster or slower when p < ALPHA")
    parser.add_argument("--counter", default="bytes_per_tick",
                        help="the rate to compare, higher is faster (default bytes_per_tick; or bytes_per_second; "
                             "not a time such as ticks_per_call)")
    parser.add_argument("--filter", default="", help="compare only the benchmarks whose names match this regex")
    parser.add_argument("--fail-on-slower", action="store_true",
                        help=f"exit with status {SLOWER_STATUS} when B is slower at some benchmark, has a NaN rate or failed one")
    arguments = parser.parse_args(argv)
    if arguments.counter in TIME_KEYS:
        parser.error(f"{arguments.counter} is a time (lower is faster): compare a rate, bytes_per_tick or "
                     "bytes_per_second")
    try:
        pattern = re.compile(arguments.filter)
    except re.error as error:
        parser.error(f"--filter: {error}")
    try:
        a, b = read_run(arguments.a, arguments.counter), read_run(arguments.b, arguments.counter)
    except (OSError, ResultFileError) as error:
        print(f"compare.py: {error}", file=sys.stderr)
        return 1
    if not any(pattern.search(name) for name in set(names_of(a)) & set(names_of(b))):
        print(f"compare.py: {a.path} and {b.path} have no benchmark with {arguments.counter} in common"
              + (f" matching {arguments.filter!r}" if arguments.filter else ""), file=sys.stderr)
        return 1
    text, comparisons = report(a, b, pattern, arguments.alpha, arguments.counter)
    print(text, end="")
    if arguments.fail_on_slower and fails_the_check(b, comparisons, pattern):
        return SLOWER_STATUS
    return 0


if __name__ == "__main__":
    sys.exit(run_main("compare.py", main, sys.argv[1:]))
