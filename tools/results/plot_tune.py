"""The charts of `copylib_tune --json`, for tools/results/plot.py, from its `tables`
member: per table, the median ratio of the two strategies against the size,
the minimum effect drawn as a band around 1 (a strategy leads only where its
whole interval lies outside it),
and what the run concluded marked on the size axis:

- stores_single, stores_all: non-temporal / ordinary stores beyond the
  caches on one thread and on every processor; the crossover of that mode
  and the recommended threshold as vertical lines;
- string_move_walked: REP MOVSB / the faster store kind beyond the caches;
- hot: REP MOVSB / the variant and the medium path / the variant on the same
  blocks again and again.

The ranges the plan recommends (COPYLIB_STRING_MOVE, COPYLIB_MEDIUM_COPY) are
shaded on the charts of the strategies they apply. Each chart is
(file name, chart), drawn by svg_chart.draw."""

from __future__ import annotations

import svg_chart
from svg_chart import Band, LineChart, Marker, Series, Span

SUFFIXES = {"k": 1 << 10, "m": 1 << 20, "g": 1 << 30}
STRING_MOVE_COLOR, MEDIUM_COLOR = "#fdd835", "#80cbc4"
Chart = tuple[str, LineChart]


def byte_count(text: str) -> int:
    """'32K' -> 32768: the library's byte-count spelling."""
    unit = SUFFIXES.get(text[-1:].lower(), 1)
    return int(text[:-1] if unit > 1 else text) * unit


def parse_ranges(text: str | None) -> list[tuple[int, int | None]]:
    """'32K-1M,16M-' -> [(32768, 1048576), (16777216, None)]; 'none', '' or
    None -> []."""
    if not text or text == "none":
        return []
    ranges = []
    for item in text.split(","):
        start, _, end = item.partition("-")
        ranges.append((byte_count(start), byte_count(end) if end else None))
    return ranges


def spans(findings: dict, key: str, variable: str, color: str) -> list[Span]:
    return [Span(start, end, f"{variable} {svg_chart.size_label(start)}-"
                              f"{svg_chart.size_label(end) if end else ''}", color)
            for start, end in parse_ranges(findings.get(key))]


def margin_band(name: str, rows: list[dict], margin_key: str, color: str = "#888888") -> Band:
    points = [(row["size"], 1 / (1 + row[margin_key]), 1 + row[margin_key]) for row in rows
              if row.get(margin_key) is not None]
    return Band(name, points, color)


def ratio_series(name: str, rows: list[dict], ratio_key: str, color: str | None = None) -> Series:
    return Series(name, [(row["size"], row[ratio_key]) for row in rows if row.get(ratio_key) is not None], color=color)


def threshold_markers(findings: dict, crossover_key: str) -> list[Marker]:
    markers = []
    if isinstance(findings.get(crossover_key), (int, float)):
        markers.append(Marker(findings[crossover_key], f"crossover {svg_chart.size_label(findings[crossover_key])}"))
    if isinstance(findings.get("recommended_nontemporal_threshold"), (int, float)):
        threshold = findings["recommended_nontemporal_threshold"]
        markers.append(Marker(threshold, f"recommended threshold {svg_chart.size_label(threshold)}"))
    return markers


def subtitle(findings: dict) -> str:
    parts = [f"variant {findings['variant']}" if findings.get("variant") else "",
             f"noise {100 * findings['measured_noise']:.1f}%" if isinstance(findings.get("measured_noise"), float) else "",
             "" if findings.get("apply") not in (None, "none") else "nothing recommended"]
    text = ", ".join(part for part in parts if part)
    if findings.get("apply") not in (None, "none"):
        text += "\nrecommended: " + findings["apply"].removeprefix("export ")
    return text


def stores_chart(findings: dict, rows: list[dict], mode: str, crossover_key: str) -> LineChart:
    return LineChart(f"Non-temporal against ordinary stores beyond the caches, {mode}", "bytes per copy",
                      "non-temporal / ordinary (above 1: non-temporal faster)",
                      [ratio_series("non-temporal / ordinary", rows, "ratio")],
                      markers=threshold_markers(findings, crossover_key),
                      bands=[margin_band("minimum effect", rows, "margin")], reference_y=1.0, subtitle=subtitle(findings))


def walked_string_move_chart(findings: dict, rows: list[dict]) -> LineChart:
    return LineChart("REP MOVSB against the faster store kind beyond the caches, 1 thread", "bytes per copy",
                      "rep_movsb / stores (above 1: REP MOVSB faster)",
                      [ratio_series("rep_movsb / stores", rows, "ratio")],
                      bands=[margin_band("minimum effect", rows, "margin")],
                      spans=spans(findings, "recommended_string_move", "COPYLIB_STRING_MOVE", STRING_MOVE_COLOR),
                      reference_y=1.0, subtitle=subtitle(findings))


def hot_chart(findings: dict, rows: list[dict]) -> LineChart:
    series = [ratio_series("rep_movsb / variant", rows, "ratio_rep_movsb", svg_chart.COLORS[0])]
    bands = [margin_band("rep_movsb minimum effect", rows, "margin_rep_movsb")]
    if any(row.get("ratio_medium") is not None for row in rows):
        series.append(ratio_series("medium / variant", rows, "ratio_medium", svg_chart.COLORS[1]))
        bands.append(margin_band("medium minimum effect", rows, "margin_medium", "#e57373"))
    return LineChart("The same blocks again and again, 1 thread: each strategy against the variant", "bytes per copy",
                      "strategy / variant (above 1: the strategy faster)", series, bands=bands,
                      spans=spans(findings, "recommended_string_move", "COPYLIB_STRING_MOVE", STRING_MOVE_COLOR) +
                      spans(findings, "recommended_medium_copy", "COPYLIB_MEDIUM_COPY", MEDIUM_COLOR),
                      reference_y=1.0, subtitle=subtitle(findings))


def usable(rows) -> list[dict]:
    return [row for row in rows or [] if isinstance(row, dict) and isinstance(row.get("size"), (int, float))]


def tune_charts(findings: dict) -> list[Chart]:
    tables = findings.get("tables") or {}
    charts = []
    drawers = [("stores_single", "tune-stores-single.svg",
                lambda rows: stores_chart(findings, rows, "1 thread", "nontemporal_from_single_thread")),
               ("stores_all", "tune-stores-all.svg",
                lambda rows: stores_chart(findings, rows, f"{findings.get('processors', 'all')} threads at once",
                                          "nontemporal_from_all_processors")),
               ("string_move_walked", "tune-string-move-walked.svg", lambda rows: walked_string_move_chart(findings, rows)),
               ("hot", "tune-hot.svg", lambda rows: hot_chart(findings, rows))]
    for key, file_name, draw in drawers:
        rows = usable(tables.get(key))
        if any(value is not None for row in rows for name, value in row.items() if name.startswith("ratio")):
            charts.append((file_name, draw(rows)))
    return charts


if __name__ == "__main__":
    import sys

    import module_help

    raise SystemExit(module_help.answer(__doc__, __file__, sys.argv[1:]))
