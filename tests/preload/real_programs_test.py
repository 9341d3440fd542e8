#!/usr/bin/env python3
"""Runs an unmodified system program twice, without and with the preload
library, and checks that both runs give the same output and exit status and
that the preloaded run really went through the library (its recording counted
calls; for the programs known to move and fill, moves and fills too).

    real_programs_test.py --preload LIBRARY gzip|sort|python3|sha256sum|tar|perl|cmake
"""
import argparse
import os
import random
import re
import shutil
import subprocess
import sys
import tempfile

SUMMARY = re.compile(r"^copylib_preload: (\d+) calls.*?; memmove (\d+) calls.*?; memset (\d+) calls.*\n", re.MULTILINE)
FAMILIES = ("copy", "move", "set")

# Byte strings built, sliced, joined and hashed: the interpreter copies
# buffers of many sizes for this.
PYTHON_SCRIPT = """
import hashlib
blocks = [bytes((i * 7 + j) % 251 for j in range(i % 300)) for i in range(3000)]
joined = b"".join(blocks)
pieces = [joined[i:i + 1 + i % 97] for i in range(0, len(joined), 50)]
digest = hashlib.sha256(b"|".join(pieces) * 3).hexdigest()
print(len(joined), len(pieces), digest)
print(bytearray(joined[::3])[:40].hex(), joined.count(b"\\x07"))
"""

# 300,000 strings split out of one, sorted, joined and counted: the
# interpreter moves and fills its buffers for this.
PERL_SCRIPT = r"""
my $text = join(",", map { "item" . ($_ * 7919 % 300000) . ("x" x ($_ % 13)) } 1 .. 300000);
my @parts = split /,/, $text;
my $joined = join(";", sort @parts);
my %seen;
$seen{substr($_, 0, 6)}++ for @parts;
print length($joined), " ", scalar(keys %seen), " ", substr($joined, 0, 40), "\n";
"""


def clean_environment():
    environment = {k: v for k, v in os.environ.items() if k != "LD_PRELOAD" and not k.startswith("COPYLIB_")}
    environment["LC_ALL"] = "C"
    return environment


class Runner:
    def __init__(self, preload, folder):
        self.preload = preload
        self.folder = folder
        self.calls = dict.fromkeys(FAMILIES, 0)
        self.records = os.path.join(folder, "records")
        os.makedirs(self.records)

    def run_both(self, command, output_files=()):
        """Runs command without and with the library; fails on any difference.
        output_files are files the command writes, compared between the runs."""
        plain = self._run(command, clean_environment(), output_files)
        environment = clean_environment()
        environment.update(LD_PRELOAD=self.preload, COPYLIB_RECORD_SUMMARY="1",
                           COPYLIB_RECORD=os.path.join(self.records, "copies-%p.csv"))
        preloaded = self._run(command, environment, output_files)
        for summary in SUMMARY.findall(preloaded["stderr"]):
            for family, calls in zip(FAMILIES, summary):
                self.calls[family] += int(calls)
        preloaded["stderr"] = SUMMARY.sub("", preloaded["stderr"])
        for key in plain:
            if plain[key] != preloaded[key]:
                sys.exit(f"{command}: {key} differs with the preload library")
        return preloaded["stdout"]

    def _run(self, command, environment, output_files):
        for name in output_files:
            if os.path.exists(name):
                os.remove(name)
        completed = subprocess.run(command, env=environment, capture_output=True, cwd=self.folder)
        result = {"status": completed.returncode, "stdout": completed.stdout,
                  "stderr": completed.stderr.decode(errors="replace")}
        for name in output_files:
            with open(name, "rb") as file:
                result[name] = file.read()
        return result

    def check_recorded(self, families):
        """Each of `families` must have recorded calls, in the summaries and
        in its record files (PATH, PATH.move, PATH.set)."""
        suffixes = {"copy": ".csv", "move": ".csv.move", "set": ".csv.set"}
        for family in families:
            recorded = any(os.path.getsize(os.path.join(self.records, name)) > 1
                           for name in os.listdir(self.records) if name.endswith(suffixes[family]))
            if self.calls[family] == 0 or not recorded:
                sys.exit(f"the preloaded runs recorded no {family} call (summaries: {self.calls}): "
                         "library not in use?")
        print(f"calls through the preload library: {self.calls}, identical output")


def generated_text(size, seed):
    generator = random.Random(seed)
    words = [bytes(generator.choice(b"abcdefghijklmnopqrstuvwxyz") for _ in range(generator.randint(1, 12)))
             for _ in range(2000)]
    chunks, length = [], 0
    while length < size:
        chunk = b" ".join(generator.choice(words) for _ in range(16)) + b"\n"
        chunks.append(chunk)
        length += len(chunk)
    return b"".join(chunks)[:size]


def write(path, data):
    with open(path, "wb") as file:
        file.write(data)
    return path


def check_gzip(runner, folder):
    original = write(os.path.join(folder, "data"), generated_text(4 << 20, 1))
    compressed = runner.run_both(["gzip", "-c", "-6", original])
    archive = write(os.path.join(folder, "data.gz"), compressed)
    if runner.run_both(["gunzip", "-c", archive]) != open(original, "rb").read():
        sys.exit("gunzip did not give back the original")


def check_sort(runner, folder):
    generator = random.Random(2)
    lines = "".join(f"{generator.randint(-10**9, 10**9)}\n" for _ in range(1000000))
    numbers = write(os.path.join(folder, "numbers"), lines.encode())
    runner.run_both(["sort", "-n", numbers])


def check_python3(runner, folder):
    interpreter = "/usr/bin/python3" if os.path.exists("/usr/bin/python3") else shutil.which("python3")
    runner.run_both([interpreter, "-I", "-c", PYTHON_SCRIPT])


def check_perl(runner, folder):
    runner.run_both(["perl", "-e", PERL_SCRIPT])


def check_cmake(runner, folder):
    runner.run_both(["cmake", "--help-full"])


def check_sha256sum(runner, folder):
    runner.run_both(["sha256sum", write(os.path.join(folder, "data"), generated_text(4 << 20, 3))])


def check_tar(runner, folder):
    tree = os.path.join(folder, "tree")
    os.makedirs(os.path.join(tree, "sub"))
    for index, size in enumerate([0, 1, 511, 512, 513, 100000, 1 << 20]):
        write(os.path.join(tree, "sub" if index % 2 else "", f"file{index}"), generated_text(size, 10 + index))
    archive = os.path.join(folder, "tree.tar")
    # Fixed owner and times: the archive itself is compared between the runs.
    runner.run_both(["tar", "--sort=name", "--owner=0", "--group=0", "--numeric-owner", "--mtime=@0",
                     "-cf", archive, "-C", tree, "."], output_files=[archive])
    runner.run_both(["tar", "-tvf", archive])


# Each check, and the families of calls its program is known to make through
# the library.
CHECKS = {"gzip": (check_gzip, ["copy"]), "sort": (check_sort, ["copy", "move"]),
          "python3": (check_python3, ["copy"]), "sha256sum": (check_sha256sum, ["copy"]),
          "tar": (check_tar, ["copy"]), "perl": (check_perl, FAMILIES), "cmake": (check_cmake, FAMILIES)}


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--preload", required=True)
    parser.add_argument("program", choices=sorted(CHECKS))
    args = parser.parse_args()
    with tempfile.TemporaryDirectory(prefix="copylib_real_programs_") as folder:
        runner = Runner(os.path.abspath(args.preload), folder)
        check, families = CHECKS[args.program]
        check(runner, folder)
        runner.check_recorded(families)
    return 0


if __name__ == "__main__":
    sys.exit(main())
