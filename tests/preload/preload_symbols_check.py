#!/usr/bin/env python3
"""Checks the preload library's dynamic symbols: it offers exactly memcpy,
__memcpy_chk, mempcpy, memmove, __memmove_chk, memset, __memset_chk, bzero,
memcmp, bcmp and __memcmpeq, and never calls any of them itself (through its own procedure linkage table
it would reach its own function and recurse)."""
import argparse
import subprocess
import sys

INTERPOSED = {"memcpy", "__memcpy_chk", "mempcpy", "memmove", "__memmove_chk", "memset", "__memset_chk", "bzero",
              "memcmp", "bcmp", "__memcmpeq"}


def dynamic_symbols(nm, library, which):
    output = subprocess.run([nm, "-D", which, library], check=True, capture_output=True, text=True).stdout
    return {line.split()[-1].split("@")[0] for line in output.splitlines() if line.strip()}


def relocated_symbols(objdump, library):
    output = subprocess.run([objdump, "-R", library], check=True, capture_output=True, text=True).stdout
    names = set()
    for line in output.splitlines():
        fields = line.split()
        if len(fields) == 3 and fields[1].startswith("R_X86_64_") and fields[1] != "R_X86_64_RELATIVE":
            names.add(fields[2].split("@")[0].split("+")[0])
    return names


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--nm", required=True)
    parser.add_argument("--objdump", required=True)
    parser.add_argument("library")
    args = parser.parse_args()
    problems = []
    exported = dynamic_symbols(args.nm, args.library, "--defined-only")
    if exported != INTERPOSED:
        problems.append(f"exports {sorted(exported)}, expected exactly {sorted(INTERPOSED)}")
    imported = dynamic_symbols(args.nm, args.library, "--undefined-only") & INTERPOSED
    if imported:
        problems.append(f"imports {sorted(imported)}")
    called = relocated_symbols(args.objdump, args.library) & INTERPOSED
    if called:
        problems.append(f"calls {sorted(called)} through its own linkage table: it would recurse")
    for problem in problems:
        print(f"{args.library}: {problem}", file=sys.stderr)
    if not problems:
        print(f"{args.library}: exports exactly {sorted(INTERPOSED)} and calls none of them")
    return 1 if problems else 0


if __name__ == "__main__":
    sys.exit(main())
