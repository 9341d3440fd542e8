#!/usr/bin/env python3
"""Every script of the project (tools/*.sh, tools/results/*.py) answers
--help with its usage and exit status 0, without doing its work: the
commands a script's work needs (the build, the package manager, the
programs' helpers) are replaced by stand-ins that note each call, and a
script that calls one fails the check.

    scripts_help_check.py --root SOURCE

Prints each script's verdict and exits 1 when one failed."""

from __future__ import annotations

import argparse
import os
import subprocess
import sys
import tempfile
from pathlib import Path

# What a script's work would start with.
STAND_INS = ("cmake", "ctest", "make", "apt-get", "sudo", "dpkg-query", "dpkg", "gnuplot", "clang", "clang++",
             "wine", "wine64", "x86_64-w64-mingw32-g++", "hyperfine", "taskset", "git")


def stand_in_folder(folder: Path, log: Path) -> Path:
    bin_folder = folder / "bin"
    bin_folder.mkdir()
    for name in STAND_INS:
        path = bin_folder / name
        path.write_text(f"#!/bin/sh\necho {name} \"$@\" >> '{log}'\nexit 1\n")
        path.chmod(0o755)
    return bin_folder


def scripts(root: Path) -> list[Path]:
    return sorted((root / "tools").glob("*.sh")) + sorted((root / "tools" / "results").glob("*.py"))


def check(script: Path, folder: Path) -> str:
    """'' when the script answered as it should, else what went wrong."""
    log = folder / f"{script.name}.calls"
    environment = dict(os.environ, PATH=f"{stand_in_folder(folder / script.name, log)}:{os.environ['PATH']}")
    command = [sys.executable, str(script), "--help"] if script.suffix == ".py" else ["bash", str(script), "--help"]
    try:
        result = subprocess.run(command, capture_output=True, text=True, env=environment, cwd=folder,
                                stdin=subprocess.DEVNULL, timeout=60)
    except subprocess.TimeoutExpired:
        return "did not answer within 60 s: it went on to its work"
    problems = []
    if result.returncode != 0:
        problems.append(f"exit status {result.returncode}")
    if "usage" not in result.stdout.lower():
        problems.append("no usage on standard output")
    if log.exists():
        problems.append("called " + ", ".join(line.split()[0] for line in log.read_text().splitlines()))
    return "; ".join(problems)


def main(arguments: list[str]) -> int:
    parser = argparse.ArgumentParser(description="Every script answers --help without doing its work.")
    parser.add_argument("--root", type=Path, required=True, help="the project's source folder")
    options = parser.parse_args(arguments)
    failed = 0
    with tempfile.TemporaryDirectory(prefix="scripts_help.") as folder:
        for script in scripts(options.root.resolve()):
            (Path(folder) / script.name).mkdir()
            problem = check(script, Path(folder))
            failed += bool(problem)
            print(f"{script.relative_to(options.root.resolve())}: {problem or 'ok'}")
    print(f"scripts_help_check: {len(scripts(options.root.resolve()))} scripts, {failed} failed")
    return 1 if failed else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
