"""The thread family's tables for tools/results/figures.py. One per thread count: per
size, each routine's aggregate bytes per tick (all threads copying at once,
each on its own blocks), fast_copy / memcpy, and fast_copy's slowest thread
over the mean of its threads (aggregate / threads; 1.00: the threads shared
the bandwidth evenly). With a baseline, per thread count and size, each routine's
aggregate here over its aggregate there: a --huge_pages run over an ordinary
one, say."""

from __future__ import annotations

from dataclasses import dataclass
from pathlib import Path

import suite_results
from result_files import read_suite_document

COLUMNS = [("fast_copy", "fast_copy"), ("fast_copy_nontemporal", "fast_nt"), ("memcpy", "memcpy"),
           ("copy_movsb", "movsb"), ("copy_stream_avx", "stream"), ("load_store_loop_64", "loop64")]
SLOWEST = "slowest_thread_bytes_per_tick"


@dataclass(frozen=True)
class ThreadCase:
    routine: str
    size: int
    threads: int


def parse_thread_run_name(name: str) -> ThreadCase | None:
    """'memcpy/size:1048576/threads:2'; None for a name of another family."""
    parsed = suite_results.run_name_values(name, ("size", "threads"))
    if parsed is None:
        return None
    routine, values = parsed
    return ThreadCase(routine, int(values["size"]), int(values["threads"]))


@dataclass
class ThreadMedians:
    aggregate: dict[ThreadCase, float]
    slowest: dict[ThreadCase, float]

    def __bool__(self) -> bool:
        return bool(self.aggregate)


def read_medians(path: Path) -> ThreadMedians:
    document = read_suite_document(path)
    return ThreadMedians(suite_results.median_rates(document, parse_thread_run_name),
                         suite_results.median_rates(document, parse_thread_run_name, SLOWEST))


def row(cells: list[str]) -> str:
    return "| " + " | ".join(cells) + " |"


def header(titles: list[str]) -> list[str]:
    return [row(titles), "|" + "---|" * len(titles)]


def evenness(medians: ThreadMedians, case: ThreadCase) -> float | None:
    slowest = medians.slowest.get(case)
    return suite_results.ratio(None if slowest is None else slowest * case.threads, medians.aggregate.get(case))


def thread_table(medians: ThreadMedians, threads: int) -> list[str]:
    sizes = sorted({case.size for case in medians.aggregate if case.threads == threads})
    lines = [f"## {threads} thread{'s' if threads > 1 else ''} copying at once", "",
             "Aggregate bytes per time-stamp tick of all threads together, median "
             "(a tick is not a core cycle).", ""]
    lines += header(["size"] + [title for _, title in COLUMNS] + ["fast/memcpy", "fast_copy slowest/mean"])
    for size in sizes:
        rate = {routine: medians.aggregate.get(ThreadCase(routine, size, threads)) for routine, _ in COLUMNS}
        lines.append(row([suite_results.size_name(size)] + [suite_results.format_number(rate[routine], 2) for routine, _ in COLUMNS] +
                         [suite_results.format_number(suite_results.ratio(rate["fast_copy"], rate["memcpy"]), 3),
                          suite_results.format_number(evenness(medians, ThreadCase("fast_copy", size, threads)), 2)]))
    return lines + [""]


def comparison_table(medians: ThreadMedians, baseline: ThreadMedians, threads: int) -> list[str]:
    sizes = sorted({case.size for case in medians.aggregate if case.threads == threads})
    lines = [f"## against the baseline: {threads} thread{'s' if threads > 1 else ''}", "",
             "Aggregate bytes per tick in this run over the baseline's (above 1: faster).", ""]
    lines += header(["size"] + [title for _, title in COLUMNS])
    for size in sizes:
        cases = [ThreadCase(routine, size, threads) for routine, _ in COLUMNS]
        lines.append(row([suite_results.size_name(size)] +
                         [suite_results.format_number(suite_results.ratio(medians.aggregate.get(case),
                                                              baseline.aggregate.get(case)), 3)
                          for case in cases]))
    return lines + [""]


def report(medians: ThreadMedians, baseline: ThreadMedians | None = None) -> str:
    """The tables, or nothing when the run has no thread family results."""
    lines = []
    thread_counts = sorted({case.threads for case in medians.aggregate})
    for threads in thread_counts:
        lines += thread_table(medians, threads)
    if baseline:
        for threads in sorted(set(thread_counts) & {case.threads for case in baseline.aggregate}):
            lines += comparison_table(medians, baseline, threads)
    return "\n".join(lines)


if __name__ == "__main__":
    import sys

    import module_help

    raise SystemExit(module_help.answer(__doc__, __file__, sys.argv[1:]))
