"""The files the result scripts read and write, safely.

Reading: only a regular file, or a pipe (`<(command)`), and at most
MOST_RESULT_BYTES of it: a device such as /dev/zero, a folder or a larger
file is refused with a ResultFileError naming the file, before anything
large is read. A FIFO with no writer reads as empty instead of waiting.
JSON of the wrong shape (a list, an entry without a name, a counter that
is text) is refused the same way, with what was wrong and where.

Writing: write_file_whole puts the text in a new file beside the target
and renames it over the target once complete, so that the target holds the
old text or the new, never part of either, a symbolic link at the target in
a folder others may write is replaced rather than followed, and another
user's file in a shared sticky folder is refused rather than truncated."""

from __future__ import annotations

import json
import math
import os
import stat
import sys
import tempfile
from pathlib import Path

MIB = 1 << 20
# A copy_suite run of every family with repetitions is a few MiB; 256 MiB
# leaves room for any real run and stops a runaway file long before memory.
MOST_RESULT_BYTES = 256 * MIB

# The entry members that hold text; every other member of an entry is a
# number (a counter, a time, an index), but error_occurred, a truth value.
TEXT_MEMBERS = frozenset({"name", "run_name", "run_type", "aggregate_name", "aggregate_unit", "time_unit",
                          "label", "error_message"})
TRUTH_MEMBERS = frozenset({"error_occurred"})


class ResultFileError(ValueError):
    """A file that cannot be read as results: the message names it and says why."""


def _kind(mode: int) -> str:
    if stat.S_ISDIR(mode):
        return "a directory"
    if stat.S_ISCHR(mode):
        return "a character device"
    if stat.S_ISBLK(mode):
        return "a block device"
    if stat.S_ISSOCK(mode):
        return "a socket"
    return "not a regular file"


def read_bounded_bytes(path: Path, limit: int = MOST_RESULT_BYTES) -> bytes:
    """The whole of a regular file or a pipe, at most `limit` bytes."""
    too_large = f"{path}: larger than the {limit} bytes a results file may have"
    try:
        descriptor = os.open(path, os.O_RDONLY | os.O_NONBLOCK | os.O_NOCTTY | os.O_CLOEXEC)
    except OSError as error:
        raise ResultFileError(f"{path}: cannot be opened: {error.strerror}") from None
    try:
        status = os.fstat(descriptor)
        if not (stat.S_ISREG(status.st_mode) or stat.S_ISFIFO(status.st_mode)):
            raise ResultFileError(f"{path}: is {_kind(status.st_mode)}, not a results file")
        if stat.S_ISREG(status.st_mode) and status.st_size > limit:
            raise ResultFileError(too_large)
        os.set_blocking(descriptor, True)
        chunks, total = [], 0
        while True:
            chunk = os.read(descriptor, 1 << 16)
            if not chunk:
                break
            total += len(chunk)
            if total > limit:
                raise ResultFileError(too_large)
            chunks.append(chunk)
        return b"".join(chunks)
    except OSError as error:
        raise ResultFileError(f"{path}: cannot be read: {error.strerror}") from None
    finally:
        os.close(descriptor)


def read_json(path: Path, limit: int = MOST_RESULT_BYTES) -> object:
    data = read_bounded_bytes(path, limit)
    try:
        return json.loads(data.decode("utf-8"))
    except UnicodeDecodeError as error:
        raise ResultFileError(f"{path}: not UTF-8 text: {error.reason} at byte {error.start}") from None
    except json.JSONDecodeError as error:
        raise ResultFileError(f"{path}: not JSON: {error.msg} at line {error.lineno}, column {error.colno}") from None
    except RecursionError:
        raise ResultFileError(f"{path}: not JSON this tool reads: nested too deeply") from None


def _is_number(value: object) -> bool:
    return isinstance(value, (int, float)) and not isinstance(value, bool)


def check_suite_document(document: object, path: Path) -> dict:
    """The document when it has copy_suite's JSON shape: an object whose
    `context` (if any) is an object and whose `benchmarks` (if any) is a list
    of objects, each with a text `name`, text where the harness writes text
    and numbers everywhere else."""
    where = f"{path}: not copy_suite JSON output"
    if not isinstance(document, dict):
        raise ResultFileError(f"{where}: the top level is {type(document).__name__}, not an object")
    if not isinstance(document.get("context", {}), dict):
        raise ResultFileError(f"{where}: 'context' is not an object")
    entries = document.get("benchmarks", [])
    if not isinstance(entries, list):
        raise ResultFileError(f"{where}: 'benchmarks' is not a list")
    for index, entry in enumerate(entries):
        at = f"{where}: benchmark {index}"
        if not isinstance(entry, dict):
            raise ResultFileError(f"{at} is {type(entry).__name__}, not an object")
        if not isinstance(entry.get("name"), str):
            raise ResultFileError(f"{at} has no name")
        for key, value in entry.items():
            if key in TEXT_MEMBERS:
                expected, ok = "text", isinstance(value, str)
            elif key in TRUTH_MEMBERS:
                expected, ok = "true or false", isinstance(value, bool)
            else:
                expected, ok = "a number", _is_number(value)
            if not ok:
                raise ResultFileError(f"{at} ({entry['name']}): '{key}' is {json.dumps(value)[:40]}, not {expected}")
    return document


def read_suite_document(path: Path) -> dict:
    return check_suite_document(read_json(path), path)


def failed_benchmarks(document: dict) -> list[tuple[str, str]]:
    """(name, message) of every entry the harness marked as failed."""
    return [(entry["name"], entry.get("error_message", "no message"))
            for entry in document.get("benchmarks", []) if entry.get("error_occurred")]


def is_nan(value: float | None) -> bool:
    return value is not None and math.isnan(value)


def _in_private_folder(path: Path) -> bool:
    """Whether only its owner, this user or root, may write the folder
    holding `path`: nobody else can have planted a link there."""
    try:
        folder = os.stat(path.parent)
    except OSError:
        return False
    return not folder.st_mode & (stat.S_IWGRP | stat.S_IWOTH) and folder.st_uid in (os.geteuid(), 0)


def _write_in_place(path: Path, data: bytes, follow: bool) -> None:
    flags = os.O_WRONLY | os.O_NONBLOCK | os.O_NOCTTY | os.O_CLOEXEC
    flags |= os.O_CREAT | os.O_TRUNC if follow else os.O_NOFOLLOW
    descriptor = os.open(path, flags, 0o666)
    try:
        os.set_blocking(descriptor, True)
        view = memoryview(data)
        while view:
            view = view[os.write(descriptor, view):]
    finally:
        os.close(descriptor)


def write_file_whole(path: Path, data: str | bytes) -> None:
    """`data` at `path`, whole or not at all (see above). A FIFO or device at
    `path` is written in place, and so is a link in a folder only its owner
    (this user or root) may write, which is followed as any program follows
    it; a link in a folder others may write is replaced. Raises OSError."""
    path = Path(path)
    data = data.encode() if isinstance(data, str) else data
    try:
        status = os.lstat(path)
    except FileNotFoundError:
        status = None
    if status is not None:
        if stat.S_ISDIR(status.st_mode):
            raise IsADirectoryError(21, "Is a directory", str(path))
        if stat.S_ISFIFO(status.st_mode) or stat.S_ISCHR(status.st_mode) or stat.S_ISSOCK(status.st_mode):
            return _write_in_place(path, data, follow=False)
        if stat.S_ISLNK(status.st_mode) and _in_private_folder(path):
            return _write_in_place(path, data, follow=True)
    descriptor, temporary = tempfile.mkstemp(dir=path.parent, prefix=f".{path.name}.", suffix=".tmp")
    try:
        with os.fdopen(descriptor, "wb") as file:
            # mkstemp's file is private; the result gets the usual permissions.
            umask = os.umask(0)
            os.umask(umask)
            os.fchmod(file.fileno(), 0o666 & ~umask)
            file.write(data)
        os.replace(temporary, path)
    except BaseException:
        try:
            os.unlink(temporary)
        except OSError:
            pass
        raise


def run_main(program: str, main, argv: list[str]) -> int:
    """main(argv)'s exit status, or 1 when its output could not be written
    (a full disk, `>/dev/full`, a closed pipe): said on standard error,
    never a traceback, and never a success."""
    try:
        status = main(argv)
        sys.stdout.flush()
        return status
    except OSError as error:
        if error.filename is not None:
            raise
        try:
            sys.stderr.write(f"{program}: cannot write to standard output: {error.strerror}\n")
            sys.stderr.flush()
        except OSError:
            pass
        # Nothing more may reach the broken stream, not even at exit.
        devnull = os.open(os.devnull, os.O_WRONLY)
        os.dup2(devnull, sys.stdout.fileno())
        os.close(devnull)
        return 1


if __name__ == "__main__":
    import sys

    import module_help

    raise SystemExit(module_help.answer(__doc__, __file__, sys.argv[1:]))
