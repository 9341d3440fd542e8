"""What a module of tools/results/ answers when it is run as a program: the
modules serve the scripts beside them (figures.py, plot.py, compare.py, ...)
and have no command of their own, so --help names what the module is for and
anything else is refused (exit 2) rather than silently doing nothing."""

from __future__ import annotations

import sys
from pathlib import Path


def answer(doc: str | None, path: str, arguments: list[str]) -> int:
    name = Path(path).name
    summary = (doc or "").strip().splitlines()[0] if doc and doc.strip() else ""
    usage = f"usage: {name} --help\n{summary}\nA module of the scripts in tools/results/: it has no command of its own.\n"
    if arguments == ["--help"]:
        sys.stdout.write(usage)
        return 0
    sys.stderr.write(usage)
    return 2


if __name__ == "__main__":
    raise SystemExit(answer(__doc__, __file__, sys.argv[1:]))
