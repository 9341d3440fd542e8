#!/usr/bin/env python3
"""tools/results/plot.py: which charts it draws for which families of a copy_suite
file and of `copylib_tune --json`, what each chart holds (series, markers,
margin bands, ranges), the SVG it writes, and its refusals of files it cannot
use. No timing is judged."""

from __future__ import annotations

import copy
import io
import json
import sys
import tempfile
import unittest
import xml.etree.ElementTree as ElementTree
from contextlib import redirect_stderr, redirect_stdout
from pathlib import Path

HERE = Path(__file__).resolve().parent
sys.path.insert(0, str(HERE.parent.parent / "tools" / "results"))
import plot  # noqa: E402
import plot_suite  # noqa: E402
import plot_tune  # noqa: E402
import svg_chart  # noqa: E402

SUITE_FIXTURE = HERE / "fixtures" / "suite_results.json"
TUNE_FIXTURE = HERE / "fixtures" / "tune_tables.json"
SVG = "{http://www.w3.org/2000/svg}"
KIB, MIB, GIB = 1 << 10, 1 << 20, 1 << 30


def median(name: str, **counters: float) -> dict:
    return {"name": name + "_median", "run_name": name, "run_type": "aggregate", "aggregate_name": "median", **counters}


def iteration(name: str, **counters: float) -> dict:
    return {"name": name, "run_name": name, "run_type": "iteration", **counters}


WORKLOADS = [
    median("fast_copy/distribution:service-2/pool:L1", ticks_per_call=10.0),
    median("fast_copy_tuned/distribution:service-2/pool:L1", ticks_per_call=8.0),
    median("memcpy/distribution:service-2/pool:L1", ticks_per_call=20.0),
    median("fast_copy/distribution:service-2/pool:cold", ticks_per_call=100.0),
    median("memcpy/distribution:service-2/pool:cold", ticks_per_call=80.0),
    median("fast_copy/distribution:storage/pool:L1", ticks_per_call=30.0),
    median("memcpy/distribution:storage/pool:L1", ticks_per_call=30.0),
    median("fast_copy/size:4096/pool:L1", bytes_per_tick=80.0),
    median("memcpy/size:4096/pool:L1", bytes_per_tick=60.0),
    median("fast_copy/size:65536/pool:L1", bytes_per_tick=40.0),
    median("fast_copy/size:1048576/pool:cold", bytes_per_tick=8.0),
]
THREADS = [
    median("fast_copy/size:1048576/threads:1", bytes_per_tick=20.0, slowest_thread_bytes_per_tick=20.0),
    median("fast_copy/size:1048576/threads:2", bytes_per_tick=36.0, slowest_thread_bytes_per_tick=16.0),
    median("memcpy/size:1048576/threads:1", bytes_per_tick=21.0, slowest_thread_bytes_per_tick=21.0),
    median("memcpy/size:1048576/threads:2", bytes_per_tick=40.0, slowest_thread_bytes_per_tick=20.0),
    median("copy_movsb/size:16777216/threads:2", bytes_per_tick=15.0),
]


def suite_document(*entries: list[dict]) -> dict:
    document = json.loads(SUITE_FIXTURE.read_text())
    document["context"].update({"copylib_data_cache_size_1": "49152", "copylib_data_cache_size_2": "1048576",
                                "copylib_data_cache_size_3": "0", "copylib_nontemporal_threshold": "33554432"})
    for group in entries:
        document["benchmarks"] += copy.deepcopy(group)
    return document


def workloads_only(*entries: list[dict]) -> dict:
    return {"context": {}, "benchmarks": [entry for group in entries for entry in group]}


def charts(document: dict) -> dict:
    return dict(plot.charts_of(document))


def series(chart) -> dict[str, list[tuple[float, float]]]:
    return {entry.name: sorted(entry.points) for entry in chart.series}


def run_plot(document, *extra: str) -> tuple[int, str, str, dict[str, str]]:
    """plot.main on the document written to a file: status, output, errors and
    the files written, by name."""
    with tempfile.TemporaryDirectory() as folder:
        results, out = Path(folder) / "results.json", Path(folder) / "charts"
        results.write_text(document if isinstance(document, str) else json.dumps(document))
        output, errors = io.StringIO(), io.StringIO()
        with redirect_stdout(output), redirect_stderr(errors):
            status = plot.main([str(results), "-o", str(out), *extra])
        written = {path.name: path.read_text() for path in out.glob("*")} if out.exists() else {}
        return status, output.getvalue(), errors.getvalue(), written


class ChartsPerFamilyTest(unittest.TestCase):
    def test_each_family_gets_its_charts_and_no_other(self):
        offsets = ["offsets-dst0-src0.svg", "offsets-dst0-src33.svg"]
        distributions, pools = ["distributions.svg"], ["sizes-pool-L1.svg", "sizes-pool-cold.svg"]
        threads = ["threads-size-1MiB.svg", "threads-size-16MiB.svg"]
        tune = ["tune-stores-single.svg", "tune-stores-all.svg", "tune-string-move-walked.svg", "tune-hot.svg"]
        cases = [
            ("offset family", suite_document(), offsets),
            ("workload families", workloads_only(WORKLOADS), distributions + pools),
            ("thread family", workloads_only(THREADS), threads),
            ("every suite family", suite_document(WORKLOADS, THREADS), offsets + distributions + pools + threads),
            ("copylib_tune tables", json.loads(TUNE_FIXTURE.read_text()), tune),
        ]
        for what, document, expected in cases:
            with self.subTest(what):
                self.assertEqual(sorted(charts(document)), sorted(expected))

    def test_a_run_without_tuned_entries_draws_fast_copy_alone(self):
        without_tuned = [entry for entry in WORKLOADS if not entry["name"].startswith("fast_copy_tuned/")]
        chart = charts(workloads_only(without_tuned))["distributions.svg"]
        self.assertEqual(chart.bars, ["fast_copy L1", "fast_copy cold"])


class SuiteChartTest(unittest.TestCase):
    def test_offset_chart_has_a_line_per_routine_and_the_context_caches(self):
        chart = charts(suite_document())["offsets-dst0-src0.svg"]
        lines = series(chart)
        self.assertEqual(list(lines)[:4], ["fast_copy", "memcpy", "copy_movsb", "load_store_loop_64"])
        self.assertIn("copy_avx", lines)
        self.assertTrue(chart.log_x)
        # Medians from the aggregates where the run has them.
        self.assertIn((65536, 70.0), lines["fast_copy"])
        self.assertEqual([(marker.x, marker.label) for marker in chart.markers],
                         [(49152, "L1 48 KiB"), (1048576, "L2 1 MiB"), (33554432, "non-temporal threshold 32 MiB")])

    def test_distribution_bars_are_memcpy_ticks_over_the_routines(self):
        groups = {group.label: group.values for group in charts(workloads_only(WORKLOADS))["distributions.svg"].groups}
        self.assertEqual(groups["service-2"], {"fast_copy L1": 2.0, "fast_copy_tuned L1": 2.5,
                                               "fast_copy cold": 0.8, "fast_copy_tuned cold": None})
        self.assertEqual(groups["storage"]["fast_copy L1"], 1.0)

    def test_pool_size_chart_is_bytes_per_tick_per_routine(self):
        chart = charts(workloads_only(WORKLOADS))["sizes-pool-L1.svg"]
        self.assertEqual(series(chart), {"fast_copy": [(4096, 80.0), (65536, 40.0)], "memcpy": [(4096, 60.0)]})

    def test_thread_chart_has_the_aggregate_above_and_the_slowest_thread_below(self):
        chart = charts(workloads_only(THREADS))["threads-size-1MiB.svg"]
        together, slowest = chart.panels
        self.assertFalse(together.log_x or slowest.log_x)
        self.assertEqual(series(together), {"fast_copy": [(1, 20.0), (2, 36.0)], "memcpy": [(1, 21.0), (2, 40.0)]})
        self.assertEqual(series(slowest), {"fast_copy": [(1, 20.0), (2, 16.0)], "memcpy": [(1, 21.0), (2, 20.0)]})
        colors = [{entry.name: entry.color for entry in panel.series} for panel in chart.panels]
        self.assertEqual(colors[0], colors[1])
        self.assertEqual(len(set(colors[0].values())), 2)
        # No slowest-thread counter: the aggregate alone.
        alone = charts(workloads_only(THREADS))["threads-size-16MiB.svg"]
        self.assertEqual([list(series(panel)) for panel in alone.panels], [["copy_movsb"]])


class TuneChartTest(unittest.TestCase):
    def setUp(self):
        self.findings = json.loads(TUNE_FIXTURE.read_text())

    def test_store_charts_mark_the_crossover_and_the_recommended_threshold(self):
        drawn = charts(self.findings)
        for name, crossover in (("tune-stores-single.svg", 8 * MIB), ("tune-stores-all.svg", 4 * MIB)):
            with self.subTest(name):
                markers = {marker.label: marker.x for marker in drawn[name].markers}
                self.assertEqual(markers, {f"crossover {crossover // MIB} MiB": crossover,
                                           "recommended threshold 4 MiB": 4 * MIB})
                self.assertEqual(drawn[name].reference_y, 1.0)

    def test_margin_band_is_the_ratios_within_noise_around_one(self):
        chart = charts(self.findings)["tune-stores-single.svg"]
        row = self.findings["tables"]["stores_single"][0]
        self.assertEqual(chart.bands[0].points[0], (row["size"], 1 / (1 + row["margin"]), 1 + row["margin"]))
        self.assertEqual(series(chart)["non-temporal / ordinary"][0], (row["size"], row["ratio"]))

    def test_hot_chart_draws_the_medium_path_only_where_measured_and_shades_the_plan(self):
        chart = charts(self.findings)["tune-hot.svg"]
        lines = series(chart)
        self.assertEqual(len(lines["rep_movsb / variant"]), 7)
        self.assertEqual([size for size, _ in lines["medium / variant"]], [128, 192, 4 * KIB, 16 * KIB])
        self.assertEqual([(span.start, span.end) for span in chart.spans], [(32 * KIB, 128 * KIB), (128, 4 * KIB)])
        self.assertEqual([band.name for band in chart.bands], ["rep_movsb minimum effect", "medium minimum effect"])

    def test_nothing_recommended_draws_no_marker_and_no_range(self):
        for key in ("nontemporal_from_single_thread", "nontemporal_from_all_processors",
                    "recommended_nontemporal_threshold"):
            self.findings[key] = None
        self.findings.update(recommended_string_move="none", recommended_medium_copy="none", apply="none")
        drawn = charts(self.findings)
        self.assertEqual(drawn["tune-stores-single.svg"].markers, [])
        self.assertEqual(drawn["tune-hot.svg"].spans, [])
        self.assertIn("nothing recommended", drawn["tune-hot.svg"].subtitle)

    def test_ranges_read_as_the_library_spells_them(self):
        self.assertEqual(plot_tune.parse_ranges("32K-1M,16m-"), [(32 * KIB, MIB), (16 * MIB, None)])
        self.assertEqual(plot_tune.parse_ranges("0-129"), [(0, 129)])
        self.assertEqual(plot_tune.parse_ranges("none"), [])
        self.assertEqual(plot_tune.parse_ranges(None), [])

    def test_missing_or_empty_tables_are_left_out(self):
        del self.findings["tables"]["stores_all"]
        self.findings["tables"]["string_move_walked"] = []
        self.findings["tables"]["hot"] = None
        self.assertEqual(sorted(charts(self.findings)), ["tune-stores-single.svg"])


class SvgTest(unittest.TestCase):
    def parse(self, chart) -> ElementTree.Element:
        return ElementTree.fromstring(svg_chart.draw(chart))

    def test_line_chart_is_well_formed_with_axes_series_and_legend(self):
        root = self.parse(charts(suite_document())["offsets-dst0-src0.svg"])
        texts = [element.text for element in root.iter(SVG + "text")]
        self.assertIn("bytes per copy", texts)
        self.assertIn("bytes per tick", texts)
        for label in ("64 B", "1 KiB", "1 MiB"):
            self.assertIn(label, texts)
        names = [element.get("data-name") for element in root.iter(SVG + "polyline")]
        self.assertEqual(names[:2], ["fast_copy", "memcpy"])
        legend = [svg_chart.legend_name(element) for element in root.iter(SVG + "text") if element.get("class") == "legend"]
        self.assertEqual(legend, names)
        self.assertEqual(len([line for line in root.iter(SVG + "line") if line.get("class") == "marker"]), 3)

    def test_tune_chart_has_its_band_and_ranges(self):
        root = self.parse(charts(json.loads(TUNE_FIXTURE.read_text()))["tune-hot.svg"])
        self.assertEqual(len([shape for shape in root.iter(SVG + "polygon") if shape.get("class") == "band"]), 2)
        self.assertEqual(len([shape for shape in root.iter(SVG + "rect") if shape.get("class") == "span"]), 2)

    def test_bar_chart_draws_a_bar_per_value_and_none_for_a_gap(self):
        root = self.parse(charts(workloads_only(WORKLOADS))["distributions.svg"])
        bars = [shape.get("data-name") for shape in root.iter(SVG + "rect") if shape.get("class") == "bar"]
        self.assertEqual(sorted(bars), sorted(["fast_copy L1", "fast_copy_tuned L1", "fast_copy cold",
                                               "fast_copy L1"]))

    def test_higher_values_stand_higher(self):
        frame = svg_chart.Frame((1, 1024), (0, 10), True)
        self.assertLess(frame.y(8), frame.y(2))
        self.assertLess(frame.x(2), frame.x(512))

    def test_axis_ticks_cover_the_values(self):
        for low, high in ((0, 1.43), (0.6, 1.5), (0, 99), (3, 3)):
            with self.subTest(low=low, high=high):
                ticks = svg_chart.value_ticks(low, high)
                self.assertLessEqual(ticks[0], low)
                self.assertGreaterEqual(ticks[-1], high)
        self.assertEqual(svg_chart.size_ticks(64, 256 * MIB)[:2], [64.0, 256.0])


class AtAGlanceTest(unittest.TestCase):
    """What makes a chart read at a glance, on the drawn SVG."""

    def parse(self, chart) -> ElementTree.Element:
        return ElementTree.fromstring(svg_chart.draw(chart))

    def chart(self, **extra) -> svg_chart.LineChart:
        return svg_chart.LineChart("t", "bytes", "ratio", [svg_chart.Series("a", [(256 * KIB, 1.2), (16 * MIB, 0.9)])],
                                   reference_y=1.0, **extra)

    def texts(self, root, kind: str) -> list[str]:
        return ["".join(element.itertext()) for element in root.iter(SVG + "text") if element.get("class") == kind]

    def test_a_span_beyond_the_axis_is_neither_drawn_nor_labelled(self):
        chart = self.chart(spans=[svg_chart.Span(32 * KIB, 16 * MIB, "inside"), svg_chart.Span(256 * MIB, GIB, "beyond"),
                                  svg_chart.Span(MIB, None, "open")])
        root = self.parse(chart)
        rects = [shape for shape in root.iter(SVG + "rect") if shape.get("class") == "span"]
        self.assertEqual(len(rects), 2)
        right_edge = svg_chart.WIDTH - svg_chart.RIGHT
        for rect in rects:
            left, width = float(rect.get("x")), float(rect.get("width"))
            self.assertGreaterEqual(left, svg_chart.LEFT - 0.05)
            self.assertLessEqual(left + width, right_edge + 0.05)
        self.assertEqual(sorted(self.texts(root, "span-label")), ["inside", "open"])

    def test_every_reference_line_carries_its_value(self):
        root = self.parse(self.chart(markers=[svg_chart.Marker(MIB, "threshold 1 MiB")]))
        self.assertEqual(self.texts(root, "reference-label"), ["1"])
        self.assertEqual(self.texts(root, "marker-label"), ["threshold 1 MiB"])
        bars = self.parse(charts(workloads_only(WORKLOADS))["distributions.svg"])
        self.assertEqual(self.texts(bars, "reference-label"), ["1"])

    def test_marker_labels_near_each_other_stand_in_different_rows(self):
        labels = [(100.0, "L2 1 MiB", "start"), (120.0, "non-temporal threshold 8 MiB", "start"), (600.0, "far", "start")]
        self.assertEqual(svg_chart.label_rows(labels, 10), [0, 1, 0])

    def test_a_long_legend_entry_wraps_within_the_chart(self):
        name = "fast_copy_nontemporal slowest thread of all"
        root = self.parse(svg_chart.LineChart("t", "x", "y", [svg_chart.Series(name, [(1, 1.0), (2, 2.0)])], log_x=False))
        entry = next(element for element in root.iter(SVG + "text") if element.get("class") == "legend")
        lines = [span.text for span in entry.iter(SVG + "tspan")]
        self.assertGreater(len(lines), 1)
        self.assertEqual(" ".join(lines), name)
        self.assertTrue(all(len(line) <= svg_chart.LEGEND_CHARACTERS for line in lines))

    def test_a_stacked_chart_draws_each_panel_with_its_title_and_one_legend(self):
        chart = charts(workloads_only(THREADS))["threads-size-1MiB.svg"]
        root = self.parse(chart)
        self.assertEqual(self.texts(root, "panel-title"), ["all threads together (aggregate)", "the slowest thread"])
        self.assertEqual([svg_chart.legend_name(element) for element in root.iter(SVG + "text")
                          if element.get("class") == "legend"], ["fast_copy", "memcpy"])
        self.assertEqual(len([line for line in root.iter(SVG + "polyline")]), 4)

    def test_a_caption_names_the_machine_under_every_title(self):
        status, _, _, written = run_plot(suite_document(THREADS), "--caption", "AMD EPYC, 2027-01-03")
        self.assertEqual(status, 0)
        for name, text in written.items():
            with self.subTest(name):
                self.assertIn("AMD EPYC, 2027-01-03", text)


class MainTest(unittest.TestCase):
    def test_writes_a_file_per_chart_and_prints_its_path(self):
        status, output, _, written = run_plot(suite_document(THREADS))
        self.assertEqual(status, 0)
        self.assertEqual(sorted(Path(line).name for line in output.splitlines()), sorted(written))
        self.assertIn("threads-size-1MiB.svg", written)
        for text in written.values():
            ElementTree.fromstring(text)

    def test_partial_files_draw_what_they_hold(self):
        document = workloads_only([
            {**median("fast_copy/size:4096/pool:L1", bytes_per_tick=1.0), "error_occurred": True},
            median("memcpy/size:4096/pool:L1"),              # no counter
            {"name": "no_run_name/size:64/dst:0/src:0", "bytes_per_tick": 3.0},
            median("fast_copy/distribution:logging/pool:L1", ticks_per_call=5.0),  # no memcpy to compare with
            median("memcpy/size:1048576/threads:1", bytes_per_tick=9.0),
        ])
        status, _, _, written = run_plot(document)
        self.assertEqual(status, 0)
        self.assertEqual(sorted(written), ["offsets-dst0-src0.svg", "threads-size-1MiB.svg"])

    def test_refusals(self):
        cases = [
            ("no family", {"context": {}, "benchmarks": [median("other/x:1", bytes_per_tick=1.0)]}, 1, "no family"),
            ("tune output without tables", {"variant": "copy_avx"}, 1, "no family"),
            ("a JSON list", [1, 2], 1, "no family"),
            ("not JSON", "{", 2, "cannot read"),
        ]
        for what, document, expected, message in cases:
            with self.subTest(what):
                status, output, errors, written = run_plot(document)
                self.assertEqual(status, expected)
                self.assertIn(message, errors)
                self.assertEqual((output, written), ("", {}))


if __name__ == "__main__":
    unittest.main()
