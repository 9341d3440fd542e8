"""Charts as plain SVG text, for tools/results/plot.py: a line chart over a size axis
(logarithmic, base 2) or a count axis, and a grouped bar chart. No plotting
package is needed; the output is a self-contained file any browser shows.

A chart is described by data classes (series, markers, bands, spans) and
drawn by `line_chart`, `stacked_chart` (panels over one x axis) or
`bar_chart`, which return the SVG document. What a chart must read at a
glance: every reference line carries its value, a span is drawn and labelled
only where it lies on the axis, labels never cover one another, and a long
legend entry wraps instead of running off the edge."""

from __future__ import annotations

import math
from dataclasses import dataclass, field
from html import escape

WIDTH, HEIGHT = 960, 520
LEFT, RIGHT, TOP, BOTTOM = 80, 250, 64, 70  # the plot area's margins; the legend sits on the right
LEGEND_CHARACTERS = 30                        # a legend line longer than this wraps
PANEL_HEIGHT, PANEL_GAP = 260, 40             # a stacked chart's panels
# A reference line's value, legible over whatever it crosses.
REFERENCE_LABEL = 'fill="#333" stroke="white" stroke-width="3" paint-order="stroke" class="reference-label"'
COLORS = ("#1f77b4", "#d62728", "#2ca02c", "#ff7f0e", "#9467bd", "#8c564b", "#e377c2", "#7f7f7f",
          "#bcbd22", "#17becf", "#393b79", "#637939")
KIB, MIB, GIB = 1 << 10, 1 << 20, 1 << 30


@dataclass
class Series:
    name: str
    points: list[tuple[float, float]]
    dashed: bool = False
    color: str | None = None


@dataclass
class Marker:
    """A vertical line at x, labelled (a cache size, a crossover)."""
    x: float
    label: str


@dataclass
class Band:
    """A shaded area between two curves over x: a noise margin."""
    name: str
    points: list[tuple[float, float, float]]  # x, low, high
    color: str = "#888888"


@dataclass
class Span:
    """A shaded stretch of the x axis from `start` to `end` (None: to the right edge)."""
    start: float
    end: float | None
    label: str
    color: str = "#fdd835"


@dataclass
class LineChart:
    title: str
    x_label: str
    y_label: str
    series: list[Series]
    log_x: bool = True
    markers: list[Marker] = field(default_factory=list)
    bands: list[Band] = field(default_factory=list)
    spans: list[Span] = field(default_factory=list)
    reference_y: float | None = None  # a horizontal line, e.g. a ratio of 1
    subtitle: str = ""


@dataclass
class StackedChart:
    """Line charts one above the other over one x axis (each panel's title
    heads it), with one legend."""
    title: str
    panels: list[LineChart]
    subtitle: str = ""


@dataclass
class BarGroup:
    label: str
    values: dict[str, float | None]  # bar name: height; None leaves a gap


@dataclass
class BarChart:
    title: str
    y_label: str
    bars: list[str]  # the bar names in the order they stand in every group
    groups: list[BarGroup]
    reference_y: float | None = None
    subtitle: str = ""


def size_label(size: float) -> str:
    """'64 B', '4 KiB', '1.5 MiB': a size axis's tick labels."""
    for unit, name in ((GIB, "GiB"), (MIB, "MiB"), (KIB, "KiB")):
        if size >= unit:
            return f"{size / unit:g} {name}"
    return f"{size:g} B"


def nice_step(span: float, count: int) -> float:
    raw = span / max(count, 1)
    power = 10 ** math.floor(math.log10(raw)) if raw > 0 else 1
    for factor in (1, 2, 2.5, 5, 10):
        if factor * power >= raw:
            return factor * power
    return 10 * power


def value_ticks(low: float, high: float, count: int = 6) -> list[float]:
    """Evenly spaced round values from at or below `low` to at or above `high`."""
    step = nice_step(high - low, count) if high > low else 1.0
    first, last = math.floor(low / step + 1e-9), math.ceil(high / step - 1e-9)
    return [round(index * step, 10) for index in range(first, max(last, first + 1) + 1)]


def size_ticks(low: float, high: float) -> list[float]:
    """Powers of two across [low, high], every power or every second, fourth, ...
    so that at most about twelve stand on the axis."""
    first, last = math.floor(math.log2(low)), math.ceil(math.log2(high))
    stride = 1
    while (last - first) / stride > 12:
        stride *= 2
    return [2.0 ** exponent for exponent in range(first, last + 1) if exponent % stride == 0]


class Frame:
    """Maps data to pixels inside one plot area, from `top` to `bottom`."""

    def __init__(self, x_range: tuple[float, float], y_range: tuple[float, float], log_x: bool,
                 top: float = TOP, bottom: float = HEIGHT - BOTTOM):
        self.log_x, self.top, self.bottom = log_x, top, bottom
        self.x_low, self.x_high = (math.log2(v) for v in x_range) if log_x else x_range
        if self.x_high == self.x_low:
            self.x_low, self.x_high = self.x_low - 1, self.x_high + 1
        self.y_low, self.y_high = y_range
        if self.y_high == self.y_low:
            self.y_high = self.y_low + 1

    def x(self, value: float) -> float:
        position = math.log2(value) if self.log_x else value
        return LEFT + (position - self.x_low) / (self.x_high - self.x_low) * (WIDTH - LEFT - RIGHT)

    def y(self, value: float) -> float:
        return self.bottom - (value - self.y_low) / (self.y_high - self.y_low) * (self.bottom - self.top)


def text(x: float, y: float, content: str, anchor: str = "middle", size: int = 12, extra: str = "") -> str:
    return (f'<text x="{x:.1f}" y="{y:.1f}" text-anchor="{anchor}" font-size="{size}" {extra}>'
            f"{escape(content)}</text>")


def text_width(content: str, size: int) -> float:
    """About how wide a label is drawn: enough to keep labels apart."""
    return len(content) * size * 0.56


def subtitle_lines(subtitle: str) -> list[str]:
    return subtitle.split("\n") if subtitle else []


def plot_top(subtitle: str) -> float:
    """The plot starts below the title and every line of the subtitle."""
    return max(TOP, 48 + 13 * len(subtitle_lines(subtitle)))


def document(title: str, subtitle: str, body: list[str], height: float = HEIGHT) -> str:
    head = [f'<svg xmlns="http://www.w3.org/2000/svg" width="{WIDTH}" height="{height:.0f}" '
            f'viewBox="0 0 {WIDTH} {height:.0f}" font-family="sans-serif">',
            f"<title>{escape(title)}</title>",
            f'<rect width="{WIDTH}" height="{height:.0f}" fill="white"/>',
            text(WIDTH / 2, 22, title, size=15, extra='font-weight="bold"')]
    for line, part in enumerate(subtitle_lines(subtitle)):
        head.append(text(WIDTH / 2, 38 + 13 * line, part, size=11, extra='fill="#555"'))
    return "\n".join(head + body + ["</svg>", ""])


def y_axis(frame: Frame, ticks: list[float], label: str) -> list[str]:
    parts = []
    for tick in ticks:
        y = frame.y(tick)
        parts.append(f'<line x1="{LEFT}" y1="{y:.1f}" x2="{WIDTH - RIGHT}" y2="{y:.1f}" stroke="#e5e5e5"/>')
        parts.append(text(LEFT - 6, y + 4, f"{tick:g}", anchor="end", size=11))
    middle = (frame.top + frame.bottom) / 2
    parts.append(text(18, middle, label, extra=f'transform="rotate(-90 18 {middle:.1f})"'))
    return parts


def plot_box(frame: Frame) -> str:
    return (f'<rect x="{LEFT}" y="{frame.top:.1f}" width="{WIDTH - LEFT - RIGHT}" '
            f'height="{frame.bottom - frame.top:.1f}" fill="none" stroke="#333"/>')


def clip_path(frame: Frame, name: str) -> str:
    return (f'<clipPath id="{name}"><rect x="{LEFT}" y="{frame.top:.1f}" width="{WIDTH - LEFT - RIGHT}" '
            f'height="{frame.bottom - frame.top:.1f}"/></clipPath>')


def wrapped(name: str) -> list[str]:
    """A legend entry's lines: long names wrap at a space, so that none runs
    past the chart's right edge."""
    lines, line = [], ""
    for word in name.split(" "):
        if line and len(line) + 1 + len(word) > LEGEND_CHARACTERS:
            lines.append(line)
            line = word
        else:
            line = f"{line} {word}" if line else word
    return lines + [line]


def legend(entries: list[tuple[str, str, str]], top: float = TOP) -> list[str]:
    """(name, color, kind) per entry; kind 'line', 'dashed', 'box' or 'band'."""
    parts, x, y = [], WIDTH - RIGHT + 16, top + 10
    for name, color, kind in entries:
        if kind in ("box", "band"):
            opacity = "0.25" if kind == "band" else "1"
            parts.append(f'<rect x="{x}" y="{y - 8}" width="22" height="10" fill="{color}" fill-opacity="{opacity}"/>')
        else:
            dash = ' stroke-dasharray="6 4"' if kind == "dashed" else ""
            parts.append(f'<line x1="{x}" y1="{y - 3}" x2="{x + 22}" y2="{y - 3}" stroke="{color}" stroke-width="2"{dash}/>')
        lines = wrapped(name)
        parts.append(f'<text x="{x + 28}" y="{y + 1:.1f}" text-anchor="start" font-size="11" class="legend" '
                     f'data-name="{escape(name)}">' +
                     "".join(f'<tspan x="{x + 28}" dy="{0 if index == 0 else 13}">{escape(line)}</tspan>'
                             for index, line in enumerate(lines)) + "</text>")
        y += 17 + 13 * (len(lines) - 1)
    return parts


def legend_name(element) -> str:
    """The whole name of a legend entry, however it was wrapped."""
    return element.get("data-name") or "".join(element.itertext())


def label_rows(labels: list[tuple[float, str, str]], size: int) -> list[int]:
    """A row per label (x, text, anchor), the lowest where it overlaps no
    label already placed in that row."""
    rows: list[list[tuple[float, float]]] = []
    chosen = []
    for x, content, anchor in labels:
        width = text_width(content, size)
        low, high = (x - width - 2, x + 2) if anchor == "end" else (x - 2, x + width + 2)
        for index, taken in enumerate(rows):
            if all(high < start or low > end for start, end in taken):
                taken.append((low, high))
                chosen.append(index)
                break
        else:
            rows.append([(low, high)])
            chosen.append(len(rows) - 1)
    return chosen


def x_range_of(charts: list[LineChart]) -> tuple[float, float]:
    xs = [x for chart in charts for series in chart.series for x, _ in series.points]
    xs += [x for chart in charts for band in chart.bands for x, _, _ in band.points]
    if not xs:
        raise ValueError(f"chart '{charts[0].title}' has no points")
    return min(xs), max(xs)


def panel(chart: LineChart, x_range: tuple[float, float], top: float, bottom: float, name: str,
          x_labels: bool = True) -> tuple[list[str], list[tuple[str, str, str]]]:
    """One plot area: axes, spans, bands, reference line, markers and series;
    what it draws and its legend entries."""
    x_low, x_high = x_range
    ys = [y for series in chart.series for _, y in series.points]
    ys += [v for band in chart.bands for _, low, high in band.points for v in (low, high)]
    if chart.reference_y is not None:
        ys.append(chart.reference_y)
    if not ys:
        raise ValueError(f"chart '{chart.title}' has no points")
    y_low = 0.0 if min(ys) >= 0 and chart.reference_y is None else min(ys)
    y_high = max(ys)
    ticks = value_ticks(y_low, y_high + (y_high - y_low) * 0.05)
    frame = Frame((x_low, x_high), (ticks[0], ticks[-1]), chart.log_x, top, bottom)
    body = [clip_path(frame, name)] + y_axis(frame, ticks, chart.y_label)
    x_values = size_ticks(x_low, x_high) if chart.log_x else sorted({x for series in chart.series for x, _ in series.points})
    for tick in x_values:
        if x_low <= tick <= x_high:
            x = frame.x(tick)
            body.append(f'<line x1="{x:.1f}" y1="{frame.top:.1f}" x2="{x:.1f}" y2="{frame.bottom:.1f}" stroke="#f0f0f0"/>')
            if x_labels:
                body.append(text(x, frame.bottom + 16, size_label(tick) if chart.log_x else f"{tick:g}", size=11))
    entries: list[tuple[str, str, str]] = []
    body += spans(chart.spans, frame, x_low, x_high)
    for band in chart.bands:
        outline = [(frame.x(x), frame.y(high)) for x, _, high in band.points]
        outline += [(frame.x(x), frame.y(low)) for x, low, _ in reversed(band.points)]
        body.append(f'<polygon class="band" clip-path="url(#{name})" '
                    f'points="{" ".join(f"{x:.1f},{y:.1f}" for x, y in outline)}" '
                    f'fill="{band.color}" fill-opacity="0.25"/>')
        entries.append((band.name, band.color, "band"))
    if chart.reference_y is not None:
        y = frame.y(chart.reference_y)
        body.append(f'<line class="reference" x1="{LEFT}" y1="{y:.1f}" x2="{WIDTH - RIGHT}" y2="{y:.1f}" '
                    'stroke="#333" stroke-width="1"/>')
        body.append(text(WIDTH - RIGHT - 4, y - 4, f"{chart.reference_y:g}", anchor="end", size=10,
                         extra=REFERENCE_LABEL))
    body += markers([marker for marker in chart.markers if x_low <= marker.x <= x_high], frame)
    for index, series in enumerate(chart.series):
        color = series.color or COLORS[index % len(COLORS)]
        points = sorted(series.points)
        dash = ' stroke-dasharray="6 4"' if series.dashed else ""
        path = " ".join(f"{frame.x(x):.1f},{frame.y(y):.1f}" for x, y in points)
        body.append(f'<polyline class="series" data-name="{escape(series.name)}" points="{path}" fill="none" '
                    f'stroke="{color}" stroke-width="2"{dash} clip-path="url(#{name})"/>')
        body += [f'<circle cx="{frame.x(x):.1f}" cy="{frame.y(y):.1f}" r="2.5" fill="{color}"/>' for x, y in points]
        entries.append((series.name, color, "dashed" if series.dashed else "line"))
    body.append(plot_box(frame))
    return body, entries


def spans(chart_spans: list[Span], frame: Frame, x_low: float, x_high: float) -> list[str]:
    """Each span shaded where it lies on the axis, and labelled only there:
    one wholly beyond the axis is left out."""
    body, visible = [], []
    for span in chart_spans:
        start, end = max(span.start, x_low), min(span.end if span.end is not None else x_high, x_high)
        if start >= end or (span.end is not None and span.end <= x_low) or span.start >= x_high:
            continue
        visible.append((frame.x(start), frame.x(end), span))
    labels = []
    for left, right, span in visible:
        body.append(f'<rect class="span" x="{left:.1f}" y="{frame.top:.1f}" width="{max(right - left, 1):.1f}" '
                    f'height="{frame.bottom - frame.top:.1f}" fill="{span.color}" fill-opacity="0.18"/>')
        width = text_width(span.label, 10)
        fits_right = left + 3 + width <= WIDTH - RIGHT
        labels.append((left + 3 if fits_right else min(right, WIDTH - RIGHT) - 3, span.label,
                       "start" if fits_right else "end"))
    for (x, label, anchor), row in zip(labels, label_rows(labels, 10)):
        body.append(text(x, frame.bottom - 6 - 12 * row, label, anchor=anchor, size=10,
                         extra='fill="#555" class="span-label"'))
    return body


def markers(shown: list[Marker], frame: Frame) -> list[str]:
    """Dashed vertical lines, each labelled (its label carries its value),
    the labels in rows so that none covers another."""
    body, labels = [], []
    for marker in sorted(shown, key=lambda marker: marker.x):
        x = frame.x(marker.x)
        body.append(f'<line class="marker" x1="{x:.1f}" y1="{frame.top:.1f}" x2="{x:.1f}" y2="{frame.bottom:.1f}" '
                    'stroke="#555" stroke-dasharray="3 3"/>')
        fits_right = x + 3 + text_width(marker.label, 10) <= WIDTH - RIGHT
        labels.append((x + 3 if fits_right else x - 3, marker.label, "start" if fits_right else "end"))
    for (x, label, anchor), row in zip(labels, label_rows(labels, 10)):
        body.append(text(x, frame.top + 12 + 12 * row, label, anchor=anchor, size=10,
                         extra='fill="#555" class="marker-label"'))
    return body


def line_chart(chart: LineChart) -> str:
    top = plot_top(chart.subtitle)
    body, entries = panel(chart, x_range_of([chart]), top, HEIGHT - BOTTOM, "plot")
    body.append(text((LEFT + WIDTH - RIGHT) / 2, HEIGHT - 22, chart.x_label))
    body += legend(entries, top)
    return document(chart.title, chart.subtitle, body)


def stacked_chart(chart: StackedChart) -> str:
    """Panels one above the other over the same x axis, each headed by its
    own title, with one legend: the series of one name share a colour."""
    top = plot_top(chart.subtitle)
    x_range = x_range_of(chart.panels)
    height = top + len(chart.panels) * (PANEL_HEIGHT + PANEL_GAP) - PANEL_GAP + BOTTOM
    body, entries = [], []
    for index, part in enumerate(chart.panels):
        area_top = top + index * (PANEL_HEIGHT + PANEL_GAP) + 20  # room for the panel's title
        area_bottom = top + index * (PANEL_HEIGHT + PANEL_GAP) + PANEL_HEIGHT
        body.append(text((LEFT + WIDTH - RIGHT) / 2, area_top - 6, part.title, size=12,
                         extra='font-weight="bold" class="panel-title"'))
        parts, panel_entries = panel(part, x_range, area_top, area_bottom, f"plot{index}")
        body += parts
        entries += [entry for entry in panel_entries if entry[0] not in {name for name, _, _ in entries}]
    body.append(text((LEFT + WIDTH - RIGHT) / 2, height - 22, chart.panels[-1].x_label))
    body += legend(entries, top)
    return document(chart.title, chart.subtitle, body, height)


def bar_chart(chart: BarChart) -> str:
    values = [v for group in chart.groups for v in group.values.values() if v is not None]
    if not values:
        raise ValueError(f"chart '{chart.title}' has no bars")
    high = max(values + ([chart.reference_y] if chart.reference_y is not None else []))
    ticks = value_ticks(0.0, high * 1.05)
    area_top = plot_top(chart.subtitle)
    frame = Frame((0, 1), (ticks[0], ticks[-1]), False, area_top)
    body = y_axis(frame, ticks, chart.y_label)
    group_width = (WIDTH - LEFT - RIGHT) / len(chart.groups)
    bar_width = group_width * 0.8 / max(len(chart.bars), 1)
    colors = {name: COLORS[index % len(COLORS)] for index, name in enumerate(chart.bars)}
    for index, group in enumerate(chart.groups):
        start = LEFT + index * group_width + group_width * 0.1
        for position, name in enumerate(chart.bars):
            value = group.values.get(name)
            if value is None:
                continue
            top = frame.y(value)
            body.append(f'<rect class="bar" data-name="{escape(name)}" x="{start + position * bar_width:.1f}" '
                        f'y="{top:.1f}" width="{bar_width * 0.92:.1f}" height="{HEIGHT - BOTTOM - top:.1f}" '
                        f'fill="{colors[name]}"/>')
        body.append(text(LEFT + (index + 0.5) * group_width, HEIGHT - BOTTOM + 16, group.label, size=11))
    if chart.reference_y is not None:
        y = frame.y(chart.reference_y)
        body.append(f'<line class="reference" x1="{LEFT}" y1="{y:.1f}" x2="{WIDTH - RIGHT}" y2="{y:.1f}" stroke="#333" '
                    'stroke-dasharray="6 3"/>')
        body.append(text(WIDTH - RIGHT - 4, y - 4, f"{chart.reference_y:g}", anchor="end", size=10,
                         extra=REFERENCE_LABEL))
    body.append(plot_box(frame))
    body += legend([(name, colors[name], "box") for name in chart.bars], area_top)
    return document(chart.title, chart.subtitle, body)


def draw(chart: LineChart | BarChart | StackedChart) -> str:
    if isinstance(chart, BarChart):
        return bar_chart(chart)
    return stacked_chart(chart) if isinstance(chart, StackedChart) else line_chart(chart)


if __name__ == "__main__":
    import sys

    import module_help

    raise SystemExit(module_help.answer(__doc__, __file__, sys.argv[1:]))
