"""The charts of a copy_suite JSON file, for tools/results/plot.py, one per family
present (any mix of them):

- ROUTINE/size:N/dst:D/src:S: bytes per tick against the size, one line per
  routine, the data-cache sizes and the non-temporal threshold from the
  context marked with their values; one chart per offset pair;
- ROUTINE/distribution:NAME/pool:LEVEL: per distribution, fast_copy's speed
  relative to memcpy (memcpy's ticks per call over fast_copy's; above 1:
  fast_copy is faster) in each pool, and fast_copy_tuned's beside it when the
  run has it;
- ROUTINE/size:N/pool:LEVEL: bytes per tick against the size, one line per
  routine; one chart per pool;
- ROUTINE/size:N/threads:T: aggregate bytes per tick (the upper panel) and
  the slowest thread's (the lower one) against the number of threads, one
  colour per routine; one chart per size.

Medians as tools/results/figures.py takes them. Each chart is (file name, chart),
drawn by svg_chart.draw."""

from __future__ import annotations

import figures_threads
import figures_workloads
import suite_results
import svg_chart
from svg_chart import BarChart, BarGroup, LineChart, Marker, Series, StackedChart

TICK_NOTE = "bytes per tick"
TICK_FOOTNOTE = "a tick of the time-stamp counter is not a core cycle"
OFFSET_ROUTINE_ORDER = ("fast_copy", "fast_copy_tuned", "memcpy", "copy_movsb", "load_store_loop_64", "copy_stream_avx",
                        "copy_sse2", "copy_ssse3", "copy_sse2_unaligned", "copy_avx", "copy_avx512f", "copy_avx512bw",
                        "copy_short")
Chart = tuple[str, LineChart | BarChart | StackedChart]


def ordered(names, order) -> list[str]:
    return [name for name in order if name in names] + sorted(set(names) - set(order))


def parse_offset_name(name: str):
    parsed = suite_results.run_name_values(name, ("size", "dst", "src"))
    if parsed is None:
        return None
    routine, values = parsed
    return routine, int(values["size"]), int(values["dst"]), int(values["src"])


def context_markers(context: dict) -> list[Marker]:
    """The data-cache sizes copylib found and its non-temporal threshold."""
    markers = []
    for level in range(1, 5):
        size = int(context.get(f"copylib_data_cache_size_{level}", 0) or 0)
        if size > 0:
            markers.append(Marker(size, f"L{level} {svg_chart.size_label(size)}"))
    threshold = int(context.get("copylib_nontemporal_threshold", 0) or 0)
    if threshold > 0:
        markers.append(Marker(threshold, f"non-temporal threshold {svg_chart.size_label(threshold)}"))
    return markers


def subtitle(context: dict, in_ticks: bool = True) -> str:
    parts = [context.get("host_name", ""), context.get("copylib_fast_copy_variant", ""), context.get("date", ""),
             TICK_FOOTNOTE if in_ticks else ""]
    return ", ".join(part for part in parts if part)


def offset_charts(document: dict) -> list[Chart]:
    medians = suite_results.median_rates(document, parse_offset_name)
    context = document.get("context", {})
    charts = []
    for dst, src in sorted({(case[2], case[3]) for case in medians}):
        routines = ordered({case[0] for case in medians if case[2:] == (dst, src)}, OFFSET_ROUTINE_ORDER)
        series = [Series(routine, [(case[1], rate) for case, rate in medians.items()
                                   if case[0] == routine and case[2:] == (dst, src)]) for routine in routines]
        chart = LineChart(f"Copies of one hot block, destination offset {dst}, source offset {src}", "bytes per copy",
                          TICK_NOTE, series, markers=context_markers(context), subtitle=subtitle(context))
        charts.append((f"offsets-dst{dst}-src{src}.svg", chart))
    return charts


def faster_than_memcpy(ticks: dict, routine: str, subject: str, pool: str) -> float | None:
    own = ticks.get(figures_workloads.Workload(routine, "distribution", subject, pool))
    memcpy = ticks.get(figures_workloads.Workload("memcpy", "distribution", subject, pool))
    return figures_workloads.faster_by_ticks(own, memcpy)


def distribution_charts(document: dict) -> list[Chart]:
    ticks = {case: value for case, value in figures_workloads.workload_medians(document, "ticks_per_call").items()
             if case.kind == "distribution"}
    routines = [routine for routine in ("fast_copy", "fast_copy_tuned") if any(case.routine == routine for case in ticks)]
    if not ticks or not routines:
        return []
    pools = ordered({case.pool for case in ticks}, figures_workloads.POOL_ORDER)
    subjects = sorted({case.subject for case in ticks})
    bars = [f"{routine} {pool}" for pool in pools for routine in routines]
    groups = [BarGroup(subject, {f"{routine} {pool}": faster_than_memcpy(ticks, routine, subject, pool)
                                 for pool in pools for routine in routines}) for subject in subjects]
    groups = [group for group in groups if any(value is not None for value in group.values.values())]
    if not groups:
        return []
    chart = BarChart("Replayed copy-size distributions: speed relative to memcpy, per pool",
                     "memcpy's ticks per call / the routine's (above 1: faster)", bars, groups, reference_y=1.0,
                     subtitle=subtitle(document.get("context", {}), in_ticks=False))
    return [("distributions.svg", chart)]


def pool_size_charts(document: dict) -> list[Chart]:
    rates = {case: value for case, value in figures_workloads.workload_medians(document, "bytes_per_tick").items()
             if case.kind == "size"}
    charts = []
    for pool in ordered({case.pool for case in rates}, figures_workloads.POOL_ORDER):
        in_pool = {case: rate for case, rate in rates.items() if case.pool == pool}
        routines = ordered({case.routine for case in in_pool}, OFFSET_ROUTINE_ORDER)
        series = [Series(routine, [(int(case.subject), rate) for case, rate in in_pool.items() if case.routine == routine])
                  for routine in routines]
        chart = LineChart(f"Copies of one size walking the {pool} pool", "bytes per copy", TICK_NOTE, series,
                          subtitle=subtitle(document.get("context", {})))
        charts.append((f"sizes-pool-{pool}.svg", chart))
    return charts


def thread_charts(document: dict) -> list[Chart]:
    """Per size, two panels over the thread count: the aggregate above, the
    slowest thread below (each routine one colour in both), so that the
    slowest-thread lines, which lie close together, are not drawn among the
    aggregates."""
    aggregate = suite_results.median_rates(document, figures_threads.parse_thread_run_name)
    slowest = suite_results.median_rates(document, figures_threads.parse_thread_run_name, figures_threads.SLOWEST)
    context = document.get("context", {})
    charts = []
    for size in sorted({case.size for case in aggregate}):
        routines = ordered({case.routine for case in aggregate if case.size == size},
                           tuple(routine for routine, _ in figures_threads.COLUMNS))
        together, slowest_lines = [], []
        for index, routine in enumerate(routines):
            color = svg_chart.COLORS[index % len(svg_chart.COLORS)]
            cases = [case for case in aggregate if case.size == size and case.routine == routine]
            together.append(Series(routine, [(case.threads, aggregate[case]) for case in cases], color=color))
            slow = [(case.threads, slowest[case]) for case in cases if case in slowest]
            if slow:
                slowest_lines.append(Series(routine, slow, color=color))
        panels = [LineChart("all threads together (aggregate)", "threads", TICK_NOTE, together, log_x=False)]
        if slowest_lines:
            panels.append(LineChart("the slowest thread", "threads", TICK_NOTE, slowest_lines, log_x=False))
        chart = StackedChart(f"Every thread copying {svg_chart.size_label(size)} at once", panels,
                             subtitle=subtitle(context))
        charts.append((f"threads-size-{svg_chart.size_label(size).replace(' ', '')}.svg", chart))
    return charts


def suite_charts(document: dict) -> list[Chart]:
    return offset_charts(document) + distribution_charts(document) + pool_size_charts(document) + thread_charts(document)


if __name__ == "__main__":
    import sys

    import module_help

    raise SystemExit(module_help.answer(__doc__, __file__, sys.argv[1:]))
