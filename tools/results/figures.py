#!/usr/bin/env python3
"""The team's figures from a copy_suite JSON file: per size, the median bytes
per tick of fast_copy, the system memcpy, REP MOVSB and the 64-byte
load/store loop, the ratio fast_copy / memcpy and, from 8 to 32 KiB,
fast_copy / best(memcpy, REP MOVSB, loop), each checked against its target:

    fast_copy >= memcpy from 256 B to 256 MiB, within 10% of it below 256 B,
    and within 15% of the best from 8 to 32 KiB.

    build/bench/copy_suite --benchmark_filter='^(fast_copy|memcpy|copy_movsb|load_store_loop_64)/size:[0-9]+/dst:' \\
        --benchmark_repetitions=5 --benchmark_out=out/suite.json --benchmark_out_format=json
    tools/results/figures.py out/suite.json

Medians come from the repetitions' median aggregates; a run without
repetitions gives the median of its iteration entries. A benchmark that
failed (the harness's error) is a miss at its size, never a pass, and every
failed benchmark is listed on standard error with its message; a NaN ratio
meets no target either. One table per offset
pair. A run with the paired family (paired/size:N/dst:D/src:S, the routines
compared side by side in shuffled trials) adds its ratios with their 95%
intervals beside those of the separate medians, and the targets are judged
on them (figures_paired.py). With --baseline OLD.json, also each routine's median over its median in
the older run, size by size. A tick of the time-stamp counter is not a core
cycle. Results of the thread family (ROUTINE/size:N/threads:T) get tables of
their own after these, one per thread count (tools/results/figures_threads.py).

A file that holds the workload families (size distributions and fixed sizes
in cache-state pools) gets their tables too, after these: see
figures_workloads.py; and one that holds the move and fill families theirs,
last: see figures_move_set.py; then the compare family's: see
figures_compare.py.
"""

from __future__ import annotations

import argparse
import sys
from dataclasses import dataclass, field
from pathlib import Path

import figures_compare
import figures_move_set
import figures_paired
import figures_threads
import figures_workloads
from figures_paired import PairedCase, PairedResult
from result_files import ResultFileError, failed_benchmarks, is_nan, read_suite_document, run_main
from suite_results import KIB, MIB, format_number, ratio, run_name_values, size_name
import suite_results

COLUMNS = [("fast_copy", "fast_copy"), ("memcpy", "memcpy"), ("copy_movsb", "movsb"),
           ("load_store_loop_64", "loop64")]
RIVALS = ("memcpy", "copy_movsb", "load_store_loop_64")
TARGET_LOW, TARGET_HIGH = 256, 256 * MIB
NEAR_MEMCPY = 0.90  # below 256 bytes
NEAR_BEST = 0.85    # from 8 to 32 KiB
BEST_RANGE = (8 * KIB, 32 * KIB)


@dataclass(frozen=True)
class Case:
    routine: str
    size: int
    offsets: tuple[int, int]  # destination, source


def parse_run_name(name: str) -> Case | None:
    """'fast_copy/size:4096/dst:0/src:33', with or without an aggregate suffix;
    None for a name of another family, which these tables leave out."""
    parsed = run_name_values(name, ("size", "dst", "src"))
    if parsed is None:
        return None
    routine, values = parsed
    return Case(routine, int(values["size"]), (int(values["dst"]), int(values["src"])))


def target_misses(size: int, versus_memcpy: float | None, versus_best: float | None) -> list[str]:
    misses = []
    # A NaN ratio is a broken measurement: it meets no target.
    if is_nan(versus_memcpy) and size <= TARGET_HIGH:
        misses.append("no ratio to memcpy (NaN)")
    if is_nan(versus_best):
        misses.append("no ratio to the best (NaN)")
    if is_nan(versus_memcpy) or is_nan(versus_best):
        return misses
    if versus_memcpy is not None and size <= TARGET_HIGH:
        if size < TARGET_LOW and versus_memcpy < NEAR_MEMCPY:
            misses.append(f"< {NEAR_MEMCPY:.2f} x memcpy")
        if size >= TARGET_LOW and versus_memcpy < 1.0:
            misses.append("< memcpy")
    if versus_best is not None and versus_best < NEAR_BEST:
        misses.append(f"< {NEAR_BEST:.2f} x best")
    return misses


# The paired family's counters the tables show.
PAIRED_VERSUS_MEMCPY = "fast_copy/memcpy"
PAIRED_VERSUS_BEST = "fast_copy/best"
PAIRED_HEADER = ["paired fast/memcpy (95%)", "paired fast/best 8-32K (95%)", "trials"]


def paired_cells(paired: PairedResult | None, size: int) -> list[str]:
    """The paired columns of a size: each ratio with its interval."""
    if paired is None:
        return ["-", "-", "-"]
    versus_memcpy = paired.ratios.get(PAIRED_VERSUS_MEMCPY)
    versus_best = paired.ratios.get(PAIRED_VERSUS_BEST) if BEST_RANGE[0] <= size <= BEST_RANGE[1] else None
    return [versus_memcpy.text() if versus_memcpy else "-", versus_best.text() if versus_best else "-",
            str(paired.trials)]


@dataclass
class Row:
    size: int
    rates: list[float | None]
    versus_memcpy: float | None
    versus_best: float | None
    misses: list[str]
    # The paired family's ratios at this size, when the table has its columns.
    paired: PairedResult | None = None
    paired_columns: bool = False
    # Targets the paired median misses but its interval still reaches.
    unclear: list[str] = field(default_factory=list)

    def cells(self) -> list[str]:
        judged_memcpy = judged_ratios(self.size, self.versus_memcpy, self.versus_best, self.paired)[0]
        checked = judged_memcpy is not None and self.size <= TARGET_HIGH
        parts = ([f"MISS: {', '.join(self.misses)}"] if self.misses else []) + (
            [f"unclear: {', '.join(self.unclear)}"] if self.unclear else [])
        verdict = "; ".join(parts) if parts else ("ok" if checked else "")
        paired = paired_cells(self.paired, self.size) if self.paired_columns else []
        return ([size_name(self.size)] + [format_number(rate, 2) for rate in self.rates] +
                [format_number(self.versus_memcpy, 3), format_number(self.versus_best, 3)] + paired + [verdict])


def judged_ratios(size: int, versus_memcpy: float | None, versus_best: float | None,
                  paired: PairedResult | None, upper: bool = False) -> tuple[float | None, float | None]:
    """The ratios the targets are judged on: the paired trials' medians where
    the run has them (a slow spell cannot favour one routine there), else the
    ratios of the separate medians. `upper`: the paired intervals' upper
    bounds instead of their medians, where there is an interval."""
    if paired is None:
        return versus_memcpy, versus_best
    paired_memcpy = paired.ratios.get(PAIRED_VERSUS_MEMCPY)
    paired_best = paired.ratios.get(PAIRED_VERSUS_BEST)
    in_best_range = BEST_RANGE[0] <= size <= BEST_RANGE[1]
    return (paired_memcpy.judged(upper) if paired_memcpy else versus_memcpy,
            paired_best.judged(upper) if paired_best and in_best_range else versus_best)


def judged_misses(size: int, versus_memcpy: float | None, versus_best: float | None,
                  paired: PairedResult | None) -> tuple[list[str], list[str]]:
    """The targets missed, and those the paired median misses while its
    interval still reaches them (more trials could tell): a miss stands only
    when the whole interval lies below the target."""
    at_median = target_misses(size, *judged_ratios(size, versus_memcpy, versus_best, paired))
    confirmed = target_misses(size, *judged_ratios(size, versus_memcpy, versus_best, paired, upper=True))
    return confirmed, [miss for miss in at_median if miss not in confirmed]


def table_rows(medians: dict[Case, float], offsets: tuple[int, int],
               paired: dict[PairedCase, PairedResult] | None = None, failed: set[Case] | None = None) -> list[Row]:
    paired = paired or {}
    failed = failed or set()
    paired_columns = any(case.offsets == offsets for case in paired)
    sizes = sorted({case.size for case in medians if case.offsets == offsets} |
                   {case.size for case in paired if case.offsets == offsets} |
                   {case.size for case in failed if case.offsets == offsets and case.routine in dict(COLUMNS)})
    rows = []
    for size in sizes:
        rate = {routine: medians.get(Case(routine, size, offsets)) for routine, _ in COLUMNS}
        versus_memcpy = ratio(rate["fast_copy"], rate["memcpy"])
        versus_best = None
        rivals = [rate[routine] for routine in RIVALS if rate[routine] is not None]
        if BEST_RANGE[0] <= size <= BEST_RANGE[1] and rivals:
            versus_best = ratio(rate["fast_copy"], max(rivals))
        at_size = paired.get(PairedCase(size, offsets))
        misses, unclear = judged_misses(size, versus_memcpy, versus_best, at_size)
        # A routine that failed here leaves no rate: the size is a miss, not a pass.
        misses = [f"{routine} failed" for routine, _ in COLUMNS if Case(routine, size, offsets) in failed] + misses
        rows.append(Row(size, [rate[routine] for routine, _ in COLUMNS], versus_memcpy, versus_best, misses,
                        at_size, paired_columns, unclear))
    return rows


def markdown_table(rows: list[Row]) -> list[str]:
    paired = PAIRED_HEADER if rows and rows[0].paired_columns else []
    header = ["size"] + [title for _, title in COLUMNS] + ["fast/memcpy", "fast/best 8-32K"] + paired + ["target"]
    lines = ["| " + " | ".join(header) + " |", "|" + "---|" * len(header)]
    lines += ["| " + " | ".join(row.cells()) + " |" for row in rows]
    return lines


def median_rates(document: dict) -> dict[Case, float]:
    """Median bytes per tick per case of the offset family; failed runs and
    other families are left out."""
    return suite_results.median_rates(document, parse_run_name)


PAIRED_NOTE = ("Paired: the median over trials of each routine's ratio to the other's in the same trial, every "
               "routine timed once per trial in a shuffled order, with its 95% interval; the targets are judged on "
               "it where the run has it, a miss only when the whole interval lies below the target.")


def report(medians: dict[Case, float], paired: dict[PairedCase, PairedResult] | None = None,
           failed: set[Case] | None = None) -> str:
    lines = []
    paired = paired or {}
    failed = failed or set()
    offset_pairs = sorted({case.offsets for case in medians} | {case.offsets for case in paired} |
                          {case.offsets for case in failed})
    for offsets in offset_pairs:
        rows = table_rows(medians, offsets, paired, failed)
        missed = [row for row in rows if row.misses]
        lines.append(f"## destination offset {offsets[0]}, source offset {offsets[1]}")
        lines.append("")
        lines.append("Median bytes per time-stamp tick (a tick is not a core cycle).")
        if rows and rows[0].paired_columns:
            lines.append(PAIRED_NOTE)
        lines.append("")
        lines += markdown_table(rows)
        lines.append("")
        lines.append(f"targets missed at {len(missed)} of {len(rows)} sizes" +
                     (": " + ", ".join(size_name(row.size) for row in missed) if missed else ""))
        unclear = [row for row in rows if row.unclear]
        if unclear:
            lines.append(f"unclear at {len(unclear)} sizes (the paired median misses, its interval reaches the "
                         "target): " + ", ".join(size_name(row.size) for row in unclear))
        lines.append("")
    return "\n".join(lines)


TUNED_TARGET = 0.97          # tuned / memcpy, from 129 B to 256 MiB
TUNED_RANGE = (129, 256 * MIB)


PAIRED_TUNED = ("fast_copy_tuned/memcpy", "fast_copy_tuned/fast_copy", "fast_copy_tuned/tuned_route")


def tuned_report(medians: dict[Case, float], paired: dict[PairedCase, PairedResult] | None = None) -> str:
    """With a tuning plan in the run (the routine fast_copy_tuned): per offset
    pair and size, the tuned binding beside the untuned one and memcpy, and
    the plan's target, tuned >= 0.97 x memcpy from 129 B to 256 MiB. Empty
    without it. Where the paired family ran with the plan, its ratios with
    their intervals too (tuned against memcpy, the untuned binding and the
    routine its route ends in, called directly), and the target is judged
    on them."""
    lines = []
    paired = {case: result for case, result in (paired or {}).items() if PAIRED_TUNED[0] in result.ratios}
    for offsets in sorted({case.offsets for case in medians if case.routine == "fast_copy_tuned"} |
                          {case.offsets for case in paired}):
        sizes = sorted({case.size for case in medians if case.offsets == offsets} |
                       {case.size for case in paired if case.offsets == offsets})
        paired_columns = any(case.offsets == offsets for case in paired)
        header = (["size", "fast_copy", "tuned", "memcpy", "tuned/memcpy", "tuned/fast"] +
                  (["paired tuned/memcpy (95%)", "paired tuned/fast (95%)", "paired tuned/route (95%)"]
                   if paired_columns else []) + ["target"])
        lines += [f"## the tuning plan: destination offset {offsets[0]}, source offset {offsets[1]}", "",
                  "Median bytes per tick; tuned: fast_copy with the plan in the environment, fast_copy: without it.",
                  "", "| " + " | ".join(header) + " |", "|" + "---|" * len(header)]
        missed = []
        for size in sizes:
            untuned, tuned, memcpy = (medians.get(Case(routine, size, offsets))
                                      for routine in ("fast_copy", "fast_copy_tuned", "memcpy"))
            versus_memcpy = ratio(tuned, memcpy)
            at_size = paired.get(PairedCase(size, offsets))
            paired_ratios = [at_size.ratios.get(name) if at_size else None for name in PAIRED_TUNED]
            judged = paired_ratios[0].median if paired_ratios[0] else versus_memcpy
            upper = paired_ratios[0].judged(upper=True) if paired_ratios[0] else versus_memcpy
            checked = judged is not None and TUNED_RANGE[0] <= size <= TUNED_RANGE[1]
            verdict = "" if not checked else ("MISS: no ratio (NaN)" if is_nan(judged) or is_nan(upper) else
                                              "ok" if judged >= TUNED_TARGET else
                                              f"MISS: < {TUNED_TARGET} x memcpy" if upper < TUNED_TARGET else
                                              f"unclear: < {TUNED_TARGET} x memcpy")
            if verdict.startswith("MISS"):
                missed.append(size_name(size))
            cells = [size_name(size)] + [format_number(rate, 2) for rate in (untuned, tuned, memcpy)]
            cells += [format_number(versus_memcpy, 3), format_number(ratio(tuned, untuned), 3)]
            if paired_columns:
                cells += [value.text() if value else "-" for value in paired_ratios]
            lines.append("| " + " | ".join(cells + [verdict]) + " |")
        lines += ["", f"plan target missed at {len(missed)} sizes" + (": " + ", ".join(missed) if missed else ""), ""]
    return "\n".join(lines) + ("\n" if lines else "")


def comparison_report(medians: dict[Case, float], baseline: dict[Case, float]) -> str:
    """Per offset pair and size, each routine's median here over its median
    in the baseline: above 1 is faster than before."""
    lines = []
    for offsets in sorted({case.offsets for case in medians} & {case.offsets for case in baseline}):
        sizes = sorted({case.size for case in medians if case.offsets == offsets})
        header = ["size"] + [title for _, title in COLUMNS]
        lines += [f"## against the baseline: destination offset {offsets[0]}, source offset {offsets[1]}", "",
                  "Median bytes per tick in this run over the baseline's (above 1: faster).", "",
                  "| " + " | ".join(header) + " |", "|" + "---|" * len(header)]
        for size in sizes:
            cells = [size_name(size)]
            for routine, _ in COLUMNS:
                case = Case(routine, size, offsets)
                cells.append(format_number(ratio(medians.get(case), baseline.get(case)), 3))
            lines.append("| " + " | ".join(cells) + " |")
        lines.append("")
    return "\n".join(lines)


def failed_cases(document: dict) -> set[Case]:
    """The offset family's cases the harness marked as failed."""
    cases = set()
    for name, _ in failed_benchmarks(document):
        case = parse_run_name(name)
        if case is not None:
            cases.add(case)
    return cases


def failures_report(document: dict) -> str:
    """Every benchmark the harness marked as failed, whatever its family, with
    its message, for standard error: a failure is never read as a pass, and
    the tables stay as they are."""
    failed = failed_benchmarks(document)
    if not failed:
        return ""
    lines = [f"figures.py: {len(failed)} benchmark{'' if len(failed) == 1 else 's'} failed and gave no figures "
             "(the harness's message):"]
    lines += [f"  {name}: {message}" for name, message in failed]
    return "\n".join(lines) + "\n"


def read_medians(path: Path, required: bool = True) -> dict[Case, float]:
    document = read_suite_document(path)
    medians = median_rates(document)
    if (not medians and required and not failed_benchmarks(document) and not figures_workloads.has_results(document) and
            not figures_paired.paired_results(document) and not figures_move_set.has_results(document) and
            not figures_compare.has_results(document)):
        raise ResultFileError(f"{path}: no copy_suite results with bytes_per_tick")
    return medians


def main(argv: list[str]) -> int:
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("results", type=Path, help="copy_suite output, --benchmark_out_format=json")
    parser.add_argument("--baseline", type=Path, help="an older run's JSON file to compare with")
    arguments = parser.parse_args(argv)
    try:
        threads = figures_threads.read_medians(arguments.results)
        medians = read_medians(arguments.results, required=not threads)
        baseline, thread_baseline = None, None
        if arguments.baseline:
            thread_baseline = figures_threads.read_medians(arguments.baseline)
            baseline = read_medians(arguments.baseline, required=not thread_baseline)
        document = read_suite_document(arguments.results)
        text = figures_text(document, medians, baseline, threads, thread_baseline)
        failures = failures_report(document)
    except ResultFileError as error:
        print(error, file=sys.stderr)
        return 1
    except (ValueError, KeyError, TypeError, AttributeError, IndexError) as error:
        # Shapes the entry check cannot know: a family's counter missing, say.
        print(f"{arguments.results}: copy_suite results of an unexpected shape ({type(error).__name__}: {error})",
              file=sys.stderr)
        return 1
    print(text, end="")
    sys.stderr.write(failures)
    return 0


def figures_text(document: dict, medians: dict[Case, float], baseline: dict[Case, float] | None,
                 threads, thread_baseline) -> str:
    paired = figures_paired.paired_results(document)
    return "".join([
        report(medians, paired, failed_cases(document)),
        tuned_report(medians, paired),
        comparison_report(medians, baseline) if baseline is not None else "",
        figures_threads.report(threads, thread_baseline),
        figures_workloads.report(document),
        figures_move_set.report(document),
        figures_compare.report(document),
    ])


if __name__ == "__main__":
    sys.exit(run_main("figures.py", main, sys.argv[1:]))
