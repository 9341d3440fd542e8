#!/usr/bin/env python3
"""Checks that README.md and docs/*.md stay true to the project:

- every relative link and image resolves, to a file and, with a #fragment,
  to a heading of that file;
- every project path the pages name in code (`tools/results/plot.py`,
  `build/bench/copy_suite`, ...) exists: paths are taken from the project's
  root, `build/` standing for the build folder the test runs against;
- every --option the pages show exists: an option after a tool in a command
  must be one that tool accepts (each built program is asked: --help, or its
  refusal of an unknown option; each Python tool's --help; each shell
  script's usage comment); an option after a command of the system (cmake,
  ctest, ...) must be on the short list below; any other must be an option
  of one of the project's tools;
- every option a project tool accepts is shown somewhere on the pages
  (the harness's own options excepted: the pages point to --help for them);
  every package group of tools/install_dependencies.sh too;
- no two command blocks write the same result file with different commands
  (`--benchmark_out=FILE`, `> FILE`, a script's own result): an example never
  overwrites what another one made and a page goes on to read.

What the examples print is held by tests/docs/examples_check.py.

    docs_check.py --root SOURCE --build BUILD --program NAME=PATH...

Prints each problem and exits 1 when there is one."""

from __future__ import annotations

import argparse
import re
import subprocess
import sys
from dataclasses import dataclass, field
from pathlib import Path

# Programs that take the harness's options; --help lists their own first.
HARNESS_PROGRAMS = ("copy_suite", "small_copy_experiment", "preload_overhead_benchmark")
# Programs whose refusal of an unknown option prints their usage.
REFUSING_PROGRAMS = ("copylib_tune", "copylib_info", "copylib_paired_run", "copylib_libc_probe")
# Programs that take no option at all (positional arguments only, or none).
PLAIN_PROGRAMS = ("copy_bench_dispatch", "copy_bench_movsb", "copy_bench_stream", "copy_bench_memcpy",
                  "medium_path_ratios")
PYTHON_TOOLS = ("figures.py", "sweep.py", "plot.py", "small_copy_ratios.py", "compare.py", "routing_over_processes.py",
                "figures_libc.py", "libc_before_after.py")
# Scripts whose extra arguments go on to a program.
PASSES_ON = {"run_copy_suite.sh": "copy_suite"}
# Options of the system's commands that the pages use.
EXTERNAL = {
    "cmake": {"--build", "--install", "--prefix", "--target", "--parallel", "--help-full"},
    "ctest": {"--test-dir", "--output-on-failure"},
    "pkg-config": {"--cflags", "--libs"},
    "hyperfine": {"--warmup", "--runs", "--export-json"},
    "ld.so": {"--list-tunables"},
    "ld-linux-x86-64.so.2": {"--list-tunables"},
}
PROJECT_FOLDERS = ("build", "docs", "driver", "copylib", "kernels", "programs", "tests", "bench", "tools", "preload",
                   "cmake", "measure")
OPTION = re.compile(r"(?<![\w-])--[a-z][a-z0-9_-]*")
PATH = re.compile(r"(?<![\w./-])(?:README\.md|(?:" + "|".join(PROJECT_FOLDERS) + r")/[A-Za-z0-9_./-]*)")
PLACEHOLDER = re.compile(r"[%*…$<{]|\b[A-Z]{2,}\b|\.\.\.")
LINK = re.compile(r"!?\[[^\]]*\]\(([^)\s]+)\)")
SEGMENT_BREAK = re.compile(r"\|\||&&|[|;]")
# The result files a command writes: the harness's output, a redirection of
# standard output, and the files a script of the project writes itself.
WRITTEN = re.compile(r"--benchmark_out=([^\s'\"]+)|(?<![\d&>])>\s*([^\s&|;]+)")
SCRIPT_RESULTS = {"run_copy_suite.sh": ("out/suite.json", {"--workloads": "out/workloads.json"})}


@dataclass
class Tool:
    name: str
    own: set[str]                                # options it documents itself
    accepted: set[str] = field(default_factory=set)  # own plus the harness's or the ones it passes on


@dataclass
class Page:
    path: Path
    code: list[str]       # command lines and inline code spans
    text: str


def read_page(path: Path) -> Page:
    code, prose, fenced, block = [], [], False, []
    for line in path.read_text().splitlines():
        if line.startswith("```"):
            if fenced:
                code += join_continuations(block)
                block = []
            fenced = not fenced
            prose.append("")
            continue
        (block if fenced else prose).append(line)
    paragraphs = "\n".join(prose).split("\n\n")
    for paragraph in paragraphs:
        code += re.findall(r"`([^`]+)`", paragraph.replace("\n", " "))
    return Page(path, code, path.read_text())


def join_continuations(lines: list[str]) -> list[str]:
    joined, pending = [], ""
    for line in lines:
        if line.rstrip().endswith("\\"):
            pending += line.rstrip()[:-1] + " "
        else:
            joined.append(pending + line)
            pending = ""
    return joined + ([pending] if pending else [])


def option_tokens(text: str) -> set[str]:
    return set(OPTION.findall(text))


def ask(command: list[str]) -> str:
    result = subprocess.run(command, capture_output=True, text=True, timeout=60)
    return result.stdout + result.stderr


def harness_program(name: str, path: str) -> Tool:
    """Own options: the lines --help prints before the harness's list."""
    output = ask([path, "--help"])
    own_part, _, _ = output.partition("\n\n")
    own = option_tokens(own_part) if "its own options" in own_part else set()
    return Tool(name, own - {"--help"}, option_tokens(output) | {"--help"})


def refusing_program(name: str, path: str) -> Tool:
    own = option_tokens(ask([path, "--no-such-option"])) - {"--no-such-option"}
    return Tool(name, own, set(own))


def python_tool(root: Path, name: str) -> Tool:
    """Options: the lines of --help's option list ('  -o OUT, --out OUT  ...'),
    not its description, which may quote other tools' options."""
    output = ask([sys.executable, str(root / "tools" / "results" / name), "--help"])
    listed = [line for line in output.splitlines() if re.match(r"\s{2}-", line)]
    own = option_tokens("\n".join(listed)) - {"--help"}
    return Tool(name, own, own | {"--help"})


def usage_comment(path: Path) -> list[str]:
    lines = []
    for line in path.read_text().splitlines()[1:]:
        if not line.startswith("#"):
            break
        lines.append(line[1:])
    return lines


def shell_script(path: Path) -> Tool:
    """Options: those of the comment's usage lines, the ones that name the script."""
    own = set()
    for line in usage_comment(path):
        if path.name in line:
            own |= option_tokens(line)
    return Tool(path.name, own, set(own))


def dependency_groups(path: Path) -> set[str]:
    """The groups the usage comment lists, one per line: '#   plot     gnuplot...'."""
    return {match.group(1) for line in usage_comment(path) if (match := re.match(r"\s{3}(\w+)\s", line))}


def collect_tools(root: Path, programs: dict[str, str]) -> dict[str, Tool]:
    tools = {}
    for name, path in programs.items():
        if name in HARNESS_PROGRAMS:
            tools[name] = harness_program(name, path)
        elif name in REFUSING_PROGRAMS:
            tools[name] = refusing_program(name, path)
        elif name in PLAIN_PROGRAMS:
            tools[name] = Tool(name, set())
        else:
            raise SystemExit(f"docs_check: no way to ask {name} for its options")
    for name in PYTHON_TOOLS:
        tools[name] = python_tool(root, name)
    for script in sorted((root / "tools").glob("*.sh")):
        tools[script.name] = shell_script(script)
    for name, program in PASSES_ON.items():
        if program in tools:
            tools[name].accepted |= tools[program].accepted
    return tools


def slug(heading: str) -> str:
    text = heading.strip().lower().replace("`", "")
    text = re.sub(r"[^\w\- ]", "", text)
    return text.replace(" ", "-")


def anchors(path: Path) -> set[str]:
    found, seen, fenced = set(), {}, False
    for line in path.read_text().splitlines():
        if line.startswith("```"):
            fenced = not fenced
        elif not fenced and (match := re.match(r"#+\s+(.*)", line)):
            base = slug(match.group(1))
            count = seen.get(base, 0)
            found.add(base if count == 0 else f"{base}-{count}")
            seen[base] = count + 1
    return found


def check_links(page: Page) -> list[str]:
    problems = []
    for target in LINK.findall(page.text):
        if re.match(r"[a-z]+:", target):
            continue
        file_part, _, fragment = target.partition("#")
        resolved = (page.path.parent / file_part).resolve() if file_part else page.path
        if not resolved.exists():
            problems.append(f"{page.path.name}: link to {target}: no such file")
        elif fragment and resolved.suffix == ".md" and fragment not in anchors(resolved):
            problems.append(f"{page.path.name}: link to {target}: no such heading")
    return problems


def check_paths(page: Page, root: Path, build: Path) -> list[str]:
    problems = []
    for code in page.code:
        for path in PATH.findall(code):
            path = path.rstrip(".")
            if PLACEHOLDER.search(path):
                continue
            base = build / path[len("build/"):] if path.startswith("build/") else root / path
            if not base.exists():
                problems.append(f"{page.path.name}: names {path}, which does not exist")
    return problems


def tool_at(segment: str, position: int, tools: dict[str, Tool]) -> tuple[str | None, set[str] | None]:
    """The nearest command before `position` in a command segment: a project
    tool (its accepted options) or a command of the system (its listed ones)."""
    best, options = -1, None
    name_found = None
    for name in list(tools) + list(EXTERNAL):
        for match in re.finditer(r"(?:^|[\s\"'(/=])" + re.escape(name) + r"(?=$|[\s\"')])", segment[:position]):
            if match.end() > best:
                best, name_found = match.end(), name
                options = tools[name].accepted if name in tools else EXTERNAL[name]
    return name_found, options


def check_options(page: Page, tools: dict[str, Tool]) -> list[str]:
    problems = []
    every_tool_option = set().union(*(tool.accepted for tool in tools.values()))
    for code in page.code:
        for segment in SEGMENT_BREAK.split(code):
            for match in OPTION.finditer(segment):
                option = match.group(0)
                name, accepted = tool_at(segment, match.start(), tools)
                if name is None:
                    if option not in every_tool_option:
                        problems.append(f"{page.path.name}: `{code.strip()}`: {option} is no option of any tool")
                elif option not in accepted:
                    problems.append(f"{page.path.name}: `{code.strip()}`: {name} has no option {option}")
    return problems


def command_blocks(path: Path) -> list[tuple[int, list[str]]]:
    """Each fenced block's commands (continuations joined), with its line."""
    blocks, block, start, fenced = [], [], 0, False
    for number, line in enumerate(path.read_text().splitlines(), 1):
        if line.startswith("```"):
            if fenced:
                blocks.append((start, join_continuations(block)))
                block = []
            fenced, start = not fenced, number
        elif fenced:
            block.append(line[2:] if line.startswith("$ ") else line)
    return blocks


def written_results(command: str) -> list[tuple[str, bool]]:
    """The files a command writes, each with whether the command names it
    (rather than a script writing its fixed result)."""
    found = [(first or second, True) for first, second in WRITTEN.findall(command)]
    for script, (default, alternatives) in SCRIPT_RESULTS.items():
        if re.search(r"(?:^|[\s/])" + re.escape(script) + r"(?=$|\s)", command):
            chosen = [result for option, result in alternatives.items() if re.search(re.escape(option) + r"\b", command)]
            found += [(result, False) for result in chosen or [default]]
    return [(path, named) for path, named in found if not path.startswith("/dev/")]


def check_results_written(paths: list[Path]) -> list[str]:
    """A result file written by blocks in different places by different
    commands, one of them naming it: the later example destroys what the
    earlier one made. (A script run again with other options rewrites its
    own result, as its page says.)"""
    writers: dict[str, list[tuple[str, str, bool]]] = {}
    for path in paths:
        for line, commands in command_blocks(path):
            for command in commands:
                for segment in re.split(r"&&|\|\||;", command.split(" #", 1)[0]):
                    text = " ".join(segment.split())
                    for result, named in written_results(text):
                        writers.setdefault(result, []).append((f"{path.name}:{line}", text, named))
    problems = []
    for result, places in sorted(writers.items()):
        clashes = {where for where, text, named in places for other_where, other, other_named in places
                   if text != other and where != other_where and (named or other_named)}
        if clashes:
            problems.append(f"{result} is written by different commands at " + ", ".join(sorted(clashes)))
    return problems


def check_described(pages: list[Page], tools: dict[str, Tool], groups: set[str]) -> list[str]:
    shown = set().union(*(option_tokens(code) for page in pages for code in page.code))
    problems = [f"{tool.name} takes {option}, which no page shows"
                for tool in tools.values() for option in sorted(tool.own - shown)]
    commands = " ".join(code for page in pages for code in page.code)
    problems += [f"tools/install_dependencies.sh has the group {group}, which no page shows"
                 for group in sorted(groups) if group != "build" and
                 not re.search(r"install_dependencies\.sh(?: \w+)* " + group + r"\b", commands)]
    return problems


def check_dependency_groups(pages: list[Page], groups: set[str]) -> list[str]:
    problems = []
    for page in pages:
        for code in page.code:
            for match in re.finditer(r"install_dependencies\.sh((?: [a-z]+)+)", code):
                problems += [f"{page.path.name}: `{code.strip()}`: no package group {group}"
                             for group in match.group(1).split() if group not in groups]
    return problems


def main(arguments: list[str]) -> int:
    parser = argparse.ArgumentParser()
    parser.add_argument("--root", type=Path, required=True)
    parser.add_argument("--build", type=Path, required=True)
    parser.add_argument("--program", action="append", default=[], help="NAME=PATH of a built program")
    options = parser.parse_args(arguments)
    root, build = options.root.resolve(), options.build.resolve()
    programs = dict(item.split("=", 1) for item in options.program)
    pages = [read_page(root / "README.md")] + [read_page(path) for path in sorted((root / "docs").glob("*.md"))]
    tools = collect_tools(root, programs)
    groups = dependency_groups(root / "tools" / "install_dependencies.sh")
    problems = []
    for page in pages:
        problems += check_links(page) + check_paths(page, root, build) + check_options(page, tools)
    problems += check_dependency_groups(pages, groups) + check_described(pages, tools, groups)
    problems += check_results_written([page.path for page in pages])
    for problem in problems:
        print(problem)
    print(f"docs_check: {len(pages)} pages, {len(tools)} tools, {len(problems)} problems")
    return 1 if problems else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
