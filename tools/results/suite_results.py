"""What every table of tools/results/figures.py reads from a copy_suite JSON file:
result names taken apart, medians of a counter, and the numbers' spelling.
Shared by the tables of each benchmark family."""

from __future__ import annotations

import statistics

KIB, MIB = 1 << 10, 1 << 20
# The move and fill families' routines and pairs: they share the pools with
# the copies, and figures_move_set.py's tables are theirs.
MOVE_SET_ROUTINES = frozenset({"fast_move", "memmove", "move_movsb", "fast_move_vs_memmove",
                               "fast_set", "memset", "set_stosb", "fast_set_vs_memset"})
# The compare family's names (figures_compare.py).
COMPARE_ROUTINES = frozenset({"fast_compare", "memcmp", "fast_compare_vs_memcmp",
                              "fast_differ", "bcmp", "fast_differ_vs_bcmp"})


def run_name_values(name: str, keys: tuple[str, ...]) -> tuple[str, dict[str, str]] | None:
    """The routine and the values of 'ROUTINE/key:value/...' when its keys are
    exactly `keys`, in order; None for a name of another family."""
    routine, *arguments = name.split("/")
    pairs = [argument.split(":", 1) for argument in arguments]
    if tuple(pair[0] for pair in pairs) != keys or any(len(pair) != 2 for pair in pairs):
        return None
    return routine, dict(pairs)


def median_rates(document: dict, parse, counter: str = "bytes_per_tick") -> dict:
    """Median of `counter` per case that `parse` reads from a result's name;
    failed runs and other families are left out."""
    medians: dict = {}
    iterations: dict[object, list[float]] = {}
    for entry in document.get("benchmarks", []):
        if entry.get("error_occurred") or counter not in entry:
            continue
        case = parse(entry.get("run_name", entry["name"]))
        if case is None:
            continue
        if entry.get("run_type") == "aggregate":
            if entry.get("aggregate_name") == "median":
                medians[case] = float(entry[counter])
        else:
            iterations.setdefault(case, []).append(float(entry[counter]))
    for case, rates in iterations.items():
        medians.setdefault(case, statistics.median(rates))
    return medians


def size_name(size: int) -> str:
    for unit, name in ((MIB, "MiB"), (KIB, "KiB")):
        if size >= unit and size % unit == 0:
            return f"{size // unit} {name}"
    return f"{size} B"


def ratio(numerator: float | None, denominator: float | None) -> float | None:
    if numerator is None or not denominator:
        return None
    return numerator / denominator


def format_number(value: float | None, digits: int) -> str:
    return "-" if value is None else f"{value:.{digits}f}"


if __name__ == "__main__":
    import sys

    import module_help

    raise SystemExit(module_help.answer(__doc__, __file__, sys.argv[1:]))
