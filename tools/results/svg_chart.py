"""Charts as plain SVG text, for tools/results/plot.py: a line chart over a size axis
(logarithmic, base 2) or a count axis, and a grouped bar chart. No plotting
package is needed; the output is a self-contained file any browser shows.

A chart is described by data classes (series, markers, bands, spans) and
drawn by `line_chart` or `bar_chart`, which return the SVG document."""

from __future__ import annotations

import math
from dataclasses import dataclass, field
from html import escape

WIDTH, HEIGHT = 960, 520
LEFT, RIGHT, TOP, BOTTOM = 80, 250, 64, 70  # the plot area's margins; the legend sits on the right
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
    """Maps data to pixels inside the plot area."""

    def __init__(self, x_range: tuple[float, float], y_range: tuple[float, float], log_x: bool):
        self.log_x = log_x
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
        return HEIGHT - BOTTOM - (value - self.y_low) / (self.y_high - self.y_low) * (HEIGHT - TOP - BOTTOM)


def text(x: float, y: float, content: str, anchor: str = "middle", size: int = 12, extra: str = "") -> str:
    return (f'<text x="{x:.1f}" y="{y:.1f}" text-anchor="{anchor}" font-size="{size}" {extra}>'
            f"{escape(content)}</text>")


def document(title: str, subtitle: str, body: list[str]) -> str:
    head = [f'<svg xmlns="http://www.w3.org/2000/svg" width="{WIDTH}" height="{HEIGHT}" '
            f'viewBox="0 0 {WIDTH} {HEIGHT}" font-family="sans-serif">',
            f"<title>{escape(title)}</title>",
            f'<rect width="{WIDTH}" height="{HEIGHT}" fill="white"/>',
            text(WIDTH / 2, 22, title, size=15, extra='font-weight="bold"')]
    for line, part in enumerate(subtitle.split("\n") if subtitle else []):
        head.append(text(WIDTH / 2, 38 + 13 * line, part, size=11, extra='fill="#555"'))
    return "\n".join(head + body + ["</svg>", ""])


def y_axis(frame: Frame, ticks: list[float], label: str) -> list[str]:
    parts = []
    for tick in ticks:
        y = frame.y(tick)
        parts.append(f'<line x1="{LEFT}" y1="{y:.1f}" x2="{WIDTH - RIGHT}" y2="{y:.1f}" stroke="#e5e5e5"/>')
        parts.append(text(LEFT - 6, y + 4, f"{tick:g}", anchor="end", size=11))
    middle = (TOP + HEIGHT - BOTTOM) / 2
    parts.append(text(18, middle, label, extra=f'transform="rotate(-90 18 {middle:.1f})"'))
    return parts


def plot_box() -> str:
    return (f'<rect x="{LEFT}" y="{TOP}" width="{WIDTH - LEFT - RIGHT}" height="{HEIGHT - TOP - BOTTOM}" '
            'fill="none" stroke="#333"/>')


def legend(entries: list[tuple[str, str, str]]) -> list[str]:
    """(name, color, kind) per entry; kind 'line', 'dashed', 'box' or 'band'."""
    parts, x, y = [], WIDTH - RIGHT + 16, TOP + 10
    for name, color, kind in entries:
        if kind in ("box", "band"):
            opacity = "0.25" if kind == "band" else "1"
            parts.append(f'<rect x="{x}" y="{y - 8}" width="22" height="10" fill="{color}" fill-opacity="{opacity}"/>')
        else:
            dash = ' stroke-dasharray="6 4"' if kind == "dashed" else ""
            parts.append(f'<line x1="{x}" y1="{y - 3}" x2="{x + 22}" y2="{y - 3}" stroke="{color}" stroke-width="2"{dash}/>')
        parts.append(text(x + 28, y + 1, name, anchor="start", size=11, extra='class="legend"'))
        y += 17
    return parts


def line_chart(chart: LineChart) -> str:
    xs = [x for series in chart.series for x, _ in series.points] + [x for band in chart.bands for x, _, _ in band.points]
    ys = [y for series in chart.series for _, y in series.points]
    ys += [v for band in chart.bands for _, low, high in band.points for v in (low, high)]
    if chart.reference_y is not None:
        ys.append(chart.reference_y)
    if not xs:
        raise ValueError(f"chart '{chart.title}' has no points")
    x_low, x_high = min(xs), max(xs)
    y_low = 0.0 if min(ys) >= 0 and chart.reference_y is None else min(ys)
    y_high = max(ys)
    ticks = value_ticks(y_low, y_high + (y_high - y_low) * 0.05)
    frame = Frame((x_low, x_high), (ticks[0], ticks[-1]), chart.log_x)
    body = y_axis(frame, ticks, chart.y_label)
    x_values = size_ticks(x_low, x_high) if chart.log_x else sorted(set(xs))
    for tick in x_values:
        if x_low <= tick <= x_high:
            x = frame.x(tick)
            body.append(f'<line x1="{x:.1f}" y1="{TOP}" x2="{x:.1f}" y2="{HEIGHT - BOTTOM}" stroke="#f0f0f0"/>')
            body.append(text(x, HEIGHT - BOTTOM + 16, size_label(tick) if chart.log_x else f"{tick:g}", size=11))
    body.append(text((LEFT + WIDTH - RIGHT) / 2, HEIGHT - 22, chart.x_label))
    entries: list[tuple[str, str, str]] = []
    for index, span in enumerate(chart.spans):
        start = frame.x(max(span.start, x_low))
        end = frame.x(min(span.end, x_high)) if span.end is not None else WIDTH - RIGHT
        body.append(f'<rect class="span" x="{start:.1f}" y="{TOP}" width="{max(end - start, 1):.1f}" '
                    f'height="{HEIGHT - TOP - BOTTOM}" fill="{span.color}" fill-opacity="0.18"/>')
        right_half = start > (LEFT + WIDTH - RIGHT) / 2
        body.append(text(end - 3 if right_half else start + 3, HEIGHT - BOTTOM - 6 - 12 * (index % 2), span.label,
                         anchor="end" if right_half else "start", size=10, extra='fill="#555"'))
    for band in chart.bands:
        color = band.color
        outline = [(frame.x(x), frame.y(high)) for x, _, high in band.points]
        outline += [(frame.x(x), frame.y(low)) for x, low, _ in reversed(band.points)]
        body.append(f'<polygon class="band" points="{" ".join(f"{x:.1f},{y:.1f}" for x, y in outline)}" '
                    f'fill="{color}" fill-opacity="0.25"/>')
        entries.append((band.name, color, "band"))
    if chart.reference_y is not None:
        y = frame.y(chart.reference_y)
        body.append(f'<line x1="{LEFT}" y1="{y:.1f}" x2="{WIDTH - RIGHT}" y2="{y:.1f}" stroke="#333" stroke-width="1"/>')
    shown = [marker for marker in chart.markers if x_low <= marker.x <= x_high]
    for index, marker in enumerate(shown):
        x = frame.x(marker.x)
        body.append(f'<line class="marker" x1="{x:.1f}" y1="{TOP}" x2="{x:.1f}" y2="{HEIGHT - BOTTOM}" '
                    'stroke="#555" stroke-dasharray="3 3"/>')
        right_half = x > (LEFT + WIDTH - RIGHT) / 2
        body.append(text(x - 3 if right_half else x + 3, TOP + 12 + 12 * (index % 3), marker.label,
                         anchor="end" if right_half else "start", size=10, extra='fill="#555"'))
    for index, series in enumerate(chart.series):
        color = series.color or COLORS[index % len(COLORS)]
        points = sorted(series.points)
        dash = ' stroke-dasharray="6 4"' if series.dashed else ""
        path = " ".join(f"{frame.x(x):.1f},{frame.y(y):.1f}" for x, y in points)
        body.append(f'<polyline class="series" data-name="{escape(series.name)}" points="{path}" fill="none" '
                    f'stroke="{color}" stroke-width="2"{dash}/>')
        body += [f'<circle cx="{frame.x(x):.1f}" cy="{frame.y(y):.1f}" r="2.5" fill="{color}"/>' for x, y in points]
        entries.append((series.name, color, "dashed" if series.dashed else "line"))
    body.append(plot_box())
    body += legend(entries)
    return document(chart.title, chart.subtitle, body)


def bar_chart(chart: BarChart) -> str:
    values = [v for group in chart.groups for v in group.values.values() if v is not None]
    if not values:
        raise ValueError(f"chart '{chart.title}' has no bars")
    high = max(values + ([chart.reference_y] if chart.reference_y is not None else []))
    ticks = value_ticks(0.0, high * 1.05)
    frame = Frame((0, 1), (ticks[0], ticks[-1]), False)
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
        body.append(f'<line x1="{LEFT}" y1="{y:.1f}" x2="{WIDTH - RIGHT}" y2="{y:.1f}" stroke="#333" '
                    'stroke-dasharray="6 3"/>')
    body.append(plot_box())
    body += legend([(name, colors[name], "box") for name in chart.bars])
    return document(chart.title, chart.subtitle, body)


def draw(chart: LineChart | BarChart) -> str:
    return bar_chart(chart) if isinstance(chart, BarChart) else line_chart(chart)


if __name__ == "__main__":
    import sys

    import module_help

    raise SystemExit(module_help.answer(__doc__, __file__, sys.argv[1:]))
