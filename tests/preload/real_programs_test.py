#!/usr/bin/env python3
"""Runs an unmodified system program twice, without and with the preload
library, and checks that both runs give the same output and exit status and
that the preloaded run really went through the library (its recording counted
calls; for the programs known to move, fill and compare, moves, fills and
compares too).

    real_programs_test.py --preload LIBRARY gzip|sort|python3|sha256sum|tar|perl|cmake|git|gcc
"""
import argparse
import os
import random
import re
import shutil
import subprocess
import sys
import tempfile

SUMMARY = re.compile(r"^copylib_preload: (\d+) calls.*?; memmove (\d+) calls.*?; memset (\d+) calls.*?"
                     r"; memcmp (\d+) calls.*\n", re.MULTILINE)
FAMILIES = ("copy", "move", "set", "compare")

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
        in its record files (PATH, PATH.move, PATH.set, PATH.compare)."""
        suffixes = {"copy": ".csv", "move": ".csv.move", "set": ".csv.set", "compare": ".csv.compare"}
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


def check_git(runner, folder):
    """A repository of a few commits built without the library; then the
    commands that read it, hash, diff and verify, with and without it."""
    repository = os.path.join(folder, "repository")
    os.makedirs(repository)
    environment = clean_environment()
    environment.update(GIT_AUTHOR_NAME="a", GIT_AUTHOR_EMAIL="a@example.com", GIT_COMMITTER_NAME="a",
                       GIT_COMMITTER_EMAIL="a@example.com", GIT_AUTHOR_DATE="@0 +0000",
                       GIT_COMMITTER_DATE="@0 +0000", GIT_CONFIG_NOSYSTEM="1", HOME=folder)

    def git(*arguments):
        subprocess.run(["git", "-C", repository, *arguments], env=environment, check=True, capture_output=True)

    git("init", "-q", "-b", "main")
    for commit in range(4):
        for index in range(20):
            write(os.path.join(repository, f"file{index}.txt"), generated_text(2000 + 997 * index + commit * 13,
                                                                               100 * commit + index))
        git("add", "-A")
        git("commit", "-q", "-m", f"commit {commit}")
    for command in (["log", "--stat", "--format=%H %s"], ["diff", "HEAD~3", "HEAD"], ["fsck", "--full"],
                    ["rev-list", "--objects", "--all"], ["grep", "-c", "ab", "HEAD~1"]):
        runner.run_both(["git", "-C", repository, "-c", "core.pager=cat", *command])


# Enough C for the compiler to look up many names and compare many strings.
C_PROGRAM = "".join(f"struct record{i} {{ int field{i}; char name{i}[{i + 1}]; }};\n"
                    f"static int function{i}(struct record{i} *r) {{ return r->field{i} * {i} + r->name{i}[0]; }}\n"
                    f"int call{i}(void) {{ struct record{i} r = {{{i}, \"x\"}}; return function{i}(&r); }}\n"
                    for i in range(400))


def check_gcc(runner, folder):
    source = write(os.path.join(folder, "program.c"), C_PROGRAM.encode())
    runner.run_both(["gcc", "-O2", "-S", "-o", "-", source])


# Each check, and the families of calls its program is known to make through
# the library.
CHECKS = {"gzip": (check_gzip, ["copy"]), "sort": (check_sort, ["copy", "move", "compare"]),
          "python3": (check_python3, ["copy"]), "sha256sum": (check_sha256sum, ["copy"]),
          "tar": (check_tar, ["copy"]), "perl": (check_perl, FAMILIES), "cmake": (check_cmake, FAMILIES),
          "git": (check_git, ["copy", "compare"]), "gcc": (check_gcc, ["copy", "compare"])}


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
