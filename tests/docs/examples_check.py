#!/usr/bin/env python3
"""Runs the examples of README.md and docs/*.md and holds what they print to
what the page shows.

An example is a fenced block whose lines start with `$ `: each such line is
a command (a line ending in a backslash goes on on the next), and the lines
after it, up to the next command or the end of the block, are what the page
says it prints. The commands of a block run in order in one shell (so
`export` carries on), from a scratch folder that holds the project's files
and `build/` (the build folder the test runs against); standard output and
standard error are read together, as a terminal shows them.

What is held, line by line, in shape:
- the words, the punctuation and the order of the lines exactly: keys,
  column headers, messages, the names in a list;
- a number matches any number (`78.019` stands for whatever this run gives;
  `nan` and `inf` are numbers, so are hexadecimal ones), a time any time
  (`92 s`, `1.5 ms`); space matches any run of space;
- a `key: value` line whose value is a single word holds the key only, the
  value being this machine's (`variant: copy_avx512bw`, `vendor_name: AMD`);
- `…` within a line stands for any text, and a line holding `…` alone for
  any number of lines, both marked so on the page for the reader too.
What is not held: the values themselves, so no timing ever decides the
test, nor whether a goal a run shows as met is met on this run.

A comment line right above a block changes how it is run:
    <!-- example: not tested: REASON -->     the block is not run (the page
                                              says so, and why, to the reader)
    <!-- example: test with: OLD => NEW -->  the commands are run with OLD
                                              replaced by NEW (a smaller size)
    <!-- example: needs: avx512bw PATH -->   run only where the processor has
                                              the flag and the path exists
    <!-- example: alike: ok | MISS: < 2 -->  these stand for one another
                                              (verdicts a run may give)

    examples_check.py --root SOURCE --build BUILD [--page NAME...]

Prints each example's verdict, a difference for each that failed, and exits
1 when one failed."""

from __future__ import annotations

import argparse
import os
import re
import signal
import subprocess
import sys
import tempfile
from dataclasses import dataclass, field
from functools import lru_cache
from pathlib import Path

DIRECTIVE = re.compile(r"<!--\s*example:\s*(.*?)\s*-->")
ELISION = "…"
NUMBER = r"(?:[-−+]?(?:\d+(?:\.\d+)?(?:[eE][-+]?\d+)?|-?nan|-?inf)|0x[0-9a-fA-F]+)"
TIME_UNIT = r"(?:ns|us|µs|ms|s|min)"
# An expected line's pieces, in the order they are tried.
PIECES = re.compile(
    r"(?P<elision>…)"
    r"|(?P<space>\s+)"
    r"|(?P<time>(?<![\w.])\d+(?:\.\d+)?\s?" + TIME_UNIT + r"(?![\w]))"
    r"|(?P<hex>(?<![\w.])0x[0-9a-fA-F]+(?![\w]))"
    r"|(?P<number>(?<![\w.])[-−]?\d+(?:\.\d+)?(?:[eE][-+]?\d+)?(?![\w.]*[A-Za-z_]))"
    r"|(?P<word_number>(?<![\w.])(?:nan|inf)(?![\w]))"
    r"|(?P<other>.)")
KEY_AND_WORD = re.compile(r"([\w.-]+):\s+\S+")
DEFAULT_TIMEOUT = 300


@dataclass
class Command:
    text: str
    expected: list[str]
    line: int                  # on the page


@dataclass
class Example:
    page: Path
    line: int                  # the opening fence's
    commands: list[Command]
    directives: list[str] = field(default_factory=list)

    @property
    def where(self) -> str:
        return f"{self.page.name}:{self.line}"


def read_examples(path: Path) -> list[Example]:
    lines = path.read_text().splitlines()
    examples, index = [], 0
    while index < len(lines):
        if not lines[index].startswith("```"):
            index += 1
            continue
        end = index + 1
        while end < len(lines) and not lines[end].startswith("```"):
            end += 1
        commands = parse_block(lines[index + 1:end], index + 2)
        if commands:
            examples.append(Example(path, index + 1, commands, directives_above(lines, index)))
        index = end + 1
    return examples


def directives_above(lines: list[str], fence: int) -> list[str]:
    found, index = [], fence - 1
    while index >= 0 and (match := DIRECTIVE.fullmatch(lines[index].strip())):
        found.insert(0, match.group(1))
        index -= 1
    return found


def parse_block(block: list[str], first_line: int) -> list[Command]:
    commands: list[Command] = []
    index = 0
    while index < len(block):
        line = block[index]
        if not line.startswith("$ "):
            if commands:
                commands[-1].expected.append(line)
            index += 1
            continue
        text, start = line[2:], index
        while text.endswith("\\") and index + 1 < len(block):
            index += 1
            text = text + "\n" + block[index]
        commands.append(Command(text, [], first_line + start))
        index += 1
    for command in commands:
        while command.expected and not command.expected[-1].strip():
            command.expected.pop()
    return commands


def line_pattern(expected: str, alike: tuple[str, ...] = ()) -> re.Pattern:
    """The regular expression an output line must match in full; `alike`
    holds words that stand for one another (a goal's `ok` and `MISS: < 2`)."""
    text = expected.strip()
    if ELISION not in text and (match := KEY_AND_WORD.fullmatch(text)):
        return re.compile(re.escape(match.group(1)) + r":\s+\S+")
    if not alike:
        return re.compile(piece_pattern(text))
    any_alike = "(?:" + "|".join(piece_pattern(word) for word in alike) + ")"
    split = re.compile("(" + "|".join(re.escape(word) for word in sorted(alike, key=len, reverse=True)) + ")")
    return re.compile("".join(any_alike if index % 2 else piece_pattern(part)
                              for index, part in enumerate(split.split(text))))


def piece_pattern(text: str) -> str:
    parts, previous = [], ""
    for piece in PIECES.finditer(text):
        kind, value = piece.lastgroup, piece.group(0)
        if kind == "elision":
            parts.append(".*?")
        elif kind == "space":
            parts.append(r"\s+")
        elif kind == "time":
            parts.append(NUMBER + r"\s?" + TIME_UNIT)
        elif kind in ("hex", "number", "word_number"):
            signed = value[0] in "-−" or previous == "" or previous[-1] in " \t([=:,"
            parts.append(NUMBER if signed else NUMBER.replace("[-−+]?", "", 1))
        else:
            parts.append(re.escape(value))
        previous += value
    return "".join(parts)


def matches(expected: list[str], actual: list[str], alike: tuple[str, ...] = ()) -> bool:
    patterns = [None if line.strip() == ELISION else line_pattern(line, alike) for line in expected]

    @lru_cache(maxsize=None)
    def match_from(e: int, a: int) -> bool:
        if e == len(patterns):
            return a == len(actual)
        if patterns[e] is None:
            return any(match_from(e + 1, later) for later in range(a, len(actual) + 1))
        return a < len(actual) and bool(patterns[e].fullmatch(actual[a].strip())) and match_from(e + 1, a + 1)

    return match_from(0, 0)


def first_difference(expected: list[str], actual: list[str], alike: tuple[str, ...] = ()) -> str:
    """The first line pair that differs, taken in order (elisions skip to the
    next line that matches), to point the reader at the fault."""
    a = 0
    for e, line in enumerate(expected):
        if line.strip() == ELISION:
            following = expected[e + 1] if e + 1 < len(expected) else None
            if following is None:
                return ""
            pattern = line_pattern(following, alike)
            while a < len(actual) and not pattern.fullmatch(actual[a].strip()):
                a += 1
            continue
        if a >= len(actual):
            return f"    the page shows more:   {line}"
        if not line_pattern(line, alike).fullmatch(actual[a].strip()):
            return f"    the page shows:        {line}\n    the run printed:       {actual[a]}"
        a += 1
    if a < len(actual):
        return f"    the run printed more:  {actual[a]}"
    return ""


def cpu_flags() -> set[str]:
    try:
        for line in Path("/proc/cpuinfo").read_text().splitlines():
            if line.startswith("flags"):
                return set(line.split(":", 1)[1].split())
    except OSError:
        pass
    return set()


def missing_needs(needs: list[str], work: Path, flags: set[str]) -> list[str]:
    return [need for need in needs
            if ("/" in need and not (work / need).exists()) or ("/" not in need and need not in flags)]


def make_workspace(root: Path, build: Path, folder: Path) -> None:
    """The project's files beside `build/` standing for the build folder, and
    a fresh `out/`: an example never writes into the source tree's results."""
    for entry in root.iterdir():
        if entry.name not in ("build", "out", ".git"):
            (folder / entry.name).symlink_to(entry)
    (folder / "build").symlink_to(build)


def run_commands(commands: list[str], work: Path, timeout: int) -> list[list[str]]:
    separators = [f"@@examples_check {index} {os.getpid()}@@" for index in range(len(commands))]
    script = ["exec 2>&1"]
    for separator, command in zip(separators, commands):
        script += [f"printf '\\n%s\\n' '{separator}'", command]
    environment = {name: value for name, value in os.environ.items()
                   if not name.startswith("COPYLIB_") and name not in ("GLIBC_TUNABLES", "LD_PRELOAD")}
    environment["LC_ALL"] = "C"
    # A session of its own, so that a command that overruns is stopped with
    # everything it started.
    shell = subprocess.Popen(["bash", "-c", "\n".join(script)], cwd=work, env=environment, stdin=subprocess.DEVNULL,
                             stdout=subprocess.PIPE, text=True, errors="replace", start_new_session=True)
    try:
        printed, _ = shell.communicate(timeout=timeout)
    except subprocess.TimeoutExpired:
        os.killpg(shell.pid, signal.SIGKILL)
        shell.communicate()
        raise
    outputs, text = [], printed
    for index, separator in enumerate(separators):
        begin = text.find(f"\n{separator}\n")
        if begin < 0:
            raise RuntimeError(f"the shell stopped before command {index + 1}")
        text = text[begin + len(separator) + 2:]
        following = text.find(f"\n{separators[index + 1]}\n") if index + 1 < len(separators) else len(text)
        outputs.append(text[:max(following, 0)].splitlines())
    for output in outputs:
        while output and not output[-1].strip():
            output.pop()
    return outputs


def directive_values(example: Example, name: str) -> list[str]:
    prefix = name + ":"
    return [directive[len(prefix):].strip() for directive in example.directives if directive.startswith(prefix)]


def check_example(example: Example, work: Path, flags: set[str], timeout: int) -> tuple[str, str]:
    """The verdict ('ok', 'not tested', 'skipped', 'FAILED') and what to print."""
    unknown = [d for d in example.directives if not re.match(r"(not tested|test with|needs|alike):", d)]
    if unknown:
        return "FAILED", f"    unknown directive: {unknown[0]}"
    reasons = directive_values(example, "not tested")
    if reasons:
        return ("not tested", reasons[0]) if reasons[0] else ("FAILED", "    'not tested' without a reason")
    substitutions = []
    for value in directive_values(example, "test with"):
        old, arrow, new = value.partition(" => ")
        if not arrow:
            return "FAILED", f"    'test with' needs OLD => NEW: {value}"
        substitutions.append((old, new))
    needs = [need for value in directive_values(example, "needs") for need in value.split()]
    if missing := missing_needs(needs, work, flags):
        return "skipped", "needs " + " ".join(missing)
    commands = []
    for old, _ in substitutions:
        if not any(old in command.text for command in example.commands):
            return "FAILED", f"    'test with' names text no command holds: {old}"
    for command in example.commands:
        text = command.text
        for old, new in substitutions:
            text = text.replace(old, new)
        commands.append(text)
    try:
        outputs = run_commands(commands, work, timeout)
    except subprocess.TimeoutExpired:
        return "FAILED", f"    did not finish in {timeout} s: run it smaller ('test with') or mark it 'not tested'"
    except RuntimeError as error:
        return "FAILED", f"    {error}"
    alike = tuple(word.strip() for value in directive_values(example, "alike") for word in value.split("|"))
    report = []
    for command, output in zip(example.commands, outputs):
        if not matches(command.expected, output, alike):
            shown = "\n".join(f"      | {line}" for line in command.expected[:30])
            printed = "\n".join(f"      | {line}" for line in output[:30])
            report.append(f"  line {command.line}: $ {command.text}\n{first_difference(command.expected, output, alike)}\n"
                          f"    shown on the page:\n{shown}\n    printed:\n{printed}")
    return ("FAILED", "\n".join(report)) if report else ("ok", "")


def main(arguments: list[str]) -> int:
    parser = argparse.ArgumentParser(description="Runs the examples of the pages and compares their output in shape.")
    parser.add_argument("--root", type=Path, required=True, help="the project's source folder")
    parser.add_argument("--build", type=Path, required=True, help="the build folder build/ stands for")
    parser.add_argument("--page", action="append", default=[], help="only this page (README.md, docs/x.md)")
    parser.add_argument("--timeout", type=int, default=DEFAULT_TIMEOUT, help="seconds per example")
    options = parser.parse_args(arguments)
    root, build = options.root.resolve(), options.build.resolve()
    pages = [root / "README.md"] + sorted((root / "docs").glob("*.md"))
    if options.page:
        pages = [root / page for page in options.page]
    flags, counts, failed = cpu_flags(), {}, False
    for page in pages:
        with tempfile.TemporaryDirectory(prefix="examples_check.") as folder:
            work = Path(folder)
            make_workspace(root, build, work)
            verdicts = [(example, *check_example(example, work, flags, options.timeout))
                        for example in read_examples(page)]
        for example, verdict, detail in verdicts:
            counts[verdict] = counts.get(verdict, 0) + 1
            failed |= verdict == "FAILED"
            note = f" ({detail})" if detail and verdict != "FAILED" else ""
            print(f"{example.where}: {verdict}{note}")
            if verdict == "FAILED":
                print(detail)
    summary = ", ".join(f"{count} {verdict}" for verdict, count in sorted(counts.items()))
    print(f"examples_check: {len(pages)} pages, {summary or 'no examples'}")
    return 1 if failed else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
