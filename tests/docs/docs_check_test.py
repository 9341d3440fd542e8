#!/usr/bin/env python3
"""tests/docs/docs_check.py on hand-made pages and tools: each rule finds the
fault it is there for and passes what is right."""

from __future__ import annotations

import sys
import tempfile
import unittest
from pathlib import Path

sys.path.insert(0, str(Path(__file__).resolve().parent))
import docs_check  # noqa: E402
from docs_check import Tool  # noqa: E402

TOOLS = {
    "copy_suite": Tool("copy_suite", {"--huge_pages"}, {"--huge_pages", "--benchmark_filter", "--help"}),
    "sweep.py": Tool("sweep.py", {"--sizes", "--no-build"}, {"--sizes", "--no-build", "--help"}),
    "run_copy_suite.sh": Tool("run_copy_suite.sh", {"--workloads"}, {"--workloads", "--huge_pages", "--benchmark_filter"}),
}


class PagesTest(unittest.TestCase):
    def setUp(self):
        self.folder = tempfile.TemporaryDirectory()
        self.root = Path(self.folder.name)
        (self.root / "docs").mkdir()
        (self.root / "tools" / "results").mkdir(parents=True)
        (self.root / "tools" / "results" / "sweep.py").write_text("")
        (self.root / "build" / "bench").mkdir(parents=True)
        (self.root / "build" / "bench" / "copy_suite").write_text("")
        (self.root / "docs" / "suite.md").write_text("# The suite\n\n## The figures: `tools/results/figures.py`\n\n## Options\n\n## Options\n")

    def tearDown(self):
        self.folder.cleanup()

    def page(self, text: str) -> docs_check.Page:
        path = self.root / "docs" / "page.md"
        path.write_text(text)
        return docs_check.read_page(path)

    def test_links_resolve_to_files_and_headings(self):
        cases = [
            ("[s](suite.md)", []),
            ("[s](suite.md#the-figures-toolsresultsfigurespy)", []),
            ("[s](suite.md#options-1)", []),
            ("![chart](../tools/results/sweep.py) [web](https://example.org/x)", []),
            ("[s](missing.md)", ["no such file"]),
            ("[s](suite.md#the-figures)", ["no such heading"]),
        ]
        for text, expected in cases:
            with self.subTest(text):
                problems = docs_check.check_links(self.page(text))
                self.assertEqual([problem.rsplit(": ", 1)[1] for problem in problems], expected)

    def test_paths_in_code_exist_with_build_standing_for_the_build_folder(self):
        build = self.root / "build"
        cases = [
            ("`tools/results/sweep.py` and `build/bench/copy_suite`", 0),
            ("```sh\nbuild/bench/copy_suite --huge_pages\n```", 0),
            ("`out/suite.json`, `/tmp/x`, `build/bench/NAME`, `/tmp/sort-%p.csv`", 0),  # made by a run, placeholders
            ("`tools/nothing.py`", 1),
            ("```sh\nbuild/bench/copy_sweet\n```", 1),
            ("tools/nothing.py outside code", 0),
        ]
        for text, count in cases:
            with self.subTest(text):
                self.assertEqual(len(docs_check.check_paths(self.page(text), self.root, build)), count)

    def test_options_belong_to_the_command_before_them(self):
        cases = [
            ("```sh\nbuild/bench/copy_suite --huge_pages --benchmark_filter='/x/'\n```", []),
            ("`tools/results/sweep.py --sizes 64,4k --no-build`", []),
            ("`tools/run_copy_suite.sh --workloads --huge_pages`", []),      # passed on to the suite
            ("`--no-build`, `--huge_pages=true`", []),                        # some tool's
            ("```sh\ncmake --build build --target x && tools/results/sweep.py --help\n```", []),
            ("`tools/results/sweep.py --huge_pages`", ["sweep.py has no option --huge_pages"]),
            ("```sh\nbuild/bench/copy_suite \\\n    --sizes=1\n```", ["copy_suite has no option --sizes"]),
            ("`cmake --huge_pages`", ["cmake has no option --huge_pages"]),
            ("`--frobnicate`", ["--frobnicate is no option of any tool"]),
            ("```sh\nbuild/bench/copy_suite | grep --count x\n```", ["--count is no option of any tool"]),
        ]
        for text, expected in cases:
            with self.subTest(text):
                problems = docs_check.check_options(self.page(text), TOOLS)
                self.assertEqual([problem.rsplit(": ", 1)[1] for problem in problems], expected)

    def test_every_own_option_and_group_is_shown_somewhere(self):
        pages = [self.page("`tools/results/sweep.py --sizes 1` and `tools/install_dependencies.sh plot`")]
        problems = docs_check.check_described(pages, TOOLS, {"build", "plot", "timing"})
        self.assertEqual(sorted(problems), sorted([
            "copy_suite takes --huge_pages, which no page shows", "sweep.py takes --no-build, which no page shows",
            "run_copy_suite.sh takes --workloads, which no page shows",
            "tools/install_dependencies.sh has the group timing, which no page shows"]))

    def test_dependency_groups_named_must_exist(self):
        pages = [self.page("`tools/install_dependencies.sh plot timing` `tools/install_dependencies.sh plots`")]
        problems = docs_check.check_dependency_groups(pages, {"build", "plot", "timing"})
        self.assertEqual([problem.rsplit(": ", 1)[1] for problem in problems], ["no package group plots"])

    def test_no_example_overwrites_a_result_another_command_made(self):
        suite = "```sh\ntools/run_copy_suite.sh    # out/suite.json\n```\n"
        chart = ("```sh\nbuild/bench/copy_suite --benchmark_filter=x \\\n  --benchmark_out={} --benchmark_out_format=json\n"
                 "tools/results/plot.py {}\n```\n")
        cases = [
            ("the chart block reuses the suite's file", suite + chart.format("out/suite.json", "out/suite.json"),
             ["out/suite.json is written by different commands at a.md:1, a.md:4"]),
            ("a file of its own", suite + chart.format("out/chart.json", "out/chart.json"), []),
            ("the same command on two pages", suite + suite, []),
            ("a script run again with other options", suite + "```sh\ntools/run_copy_suite.sh --benchmark_filter=x\n```\n", []),
            ("two inputs of one name", "```sh\nseq 10 > /tmp/n\n```\n\n```sh\nseq 20 > /tmp/n\n```\n",
             ["/tmp/n is written by different commands at a.md:1, a.md:5"]),
            ("a redirection of standard error or to nothing", "```sh\nx 2>/dev/null > /dev/null\ny 2> e\n```\n", []),
            ("an example's prompt", "```\n$ build/tools/copylib_tune --json > out/t.json\n```\n\n"
                                    "```sh\nmkdir -p out && build/tools/copylib_tune --json > out/t.json\n```\n", []),
        ]
        for what, text, expected in cases:
            with self.subTest(what):
                path = self.root / "docs" / "a.md"
                path.write_text(text)
                self.assertEqual(docs_check.check_results_written([path]), expected)

    def test_usage_comment_of_a_script(self):
        script = self.root / "tools" / "run_copy_suite.sh"
        script.write_text("#!/bin/sh\n# Runs it.\n# Usage: tools/run_copy_suite.sh [--fast]\n"
                          "#   e.g. --benchmark_filter=x\n# tools/run_copy_suite.sh --workloads\nset -e\n# --late\n")
        self.assertEqual(docs_check.shell_script(script).own, {"--fast", "--workloads"})
        groups = self.root / "tools" / "install_dependencies.sh"
        groups.write_text("#!/bin/sh\n# Usage: x [group...]\n#   build    compiler\n#   plot     gnuplot\n")
        self.assertEqual(docs_check.dependency_groups(groups), {"build", "plot"})


if __name__ == "__main__":
    unittest.main()
